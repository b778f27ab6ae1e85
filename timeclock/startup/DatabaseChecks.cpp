#include "timeclock/startup/DatabaseChecks.h"

#include "platform/ado/Connection.h"
#include "platform/ado/JetSql.h"
#include "platform/ado/Transaction.h"
#include "platform/format/DateText.h"
#include "shared/ProgramTables.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

bool MayWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

}

std::optional<QString> DatabaseDamage(ado::Connection& cn)
{
    ado::ResultRows result;
    // quick_check reports up to this many problems; the first few say enough.
    if (!cn.Run(QStringLiteral("PRAGMA quick_check(5)"), {}, 0, &result))
        return cn.LastError().Description;
    QStringList problems;
    for (const QVariantList& row : std::as_const(result.Rows)) {
        const QString line = row.value(0).toString();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (!problems.isEmpty())
        return QStringLiteral("The database file is damaged: ") + problems.join(QStringLiteral("; "));

    QStringList missing;
    for (const QString& table : ProgramTables()) {
        ado::ResultRows found;
        if (!cn.Run(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table}, 0,
                    &found))
            return cn.LastError().Description;
        if (found.Rows.isEmpty())
            missing << table;
    }
    if (!missing.isEmpty())
        return QStringLiteral("The database file lacks the table(s) ") + missing.join(QStringLiteral(", "))
            + QStringLiteral(": it is not a whole Tempolark database");
    return std::nullopt;
}

WriteProblem DatabaseWriteProblem(const QString& databasePath)
{
    if (!MayWrite(databasePath))
        return WriteProblem::ReadOnlyFile;
    if (!MayWrite(QFileInfo(databasePath).absolutePath()))
        return WriteProblem::ReadOnlyFolder;
    return WriteProblem::None;
}

namespace {

// The shape of the stored form, "YYYY-MM-DD HH:MM:SS". Any character stands for a digit: the shape
// alone tells the stored form from the general-date text, and a full check of every digit would
// cost several times as much on each start of a database with years of punches.
const QString& StoredFormPattern()
{
    // Written with D for each digit place: a run of question marks before a dash would read as a trigraph.
    static const QString pattern = QStringLiteral("DDDD-DD-DD DD:DD:DD").replace(QLatin1Char('D'), QLatin1Char('?'));
    return pattern;
}

// The value as the program stores it, or the value itself when it is empty or reads as no date.
QVariant InStoredForm(const QVariant& value)
{
    if (value.isNull() || value.typeId() != QMetaType::QString)
        return value;
    const auto date = datetext::Parse(value.toString());
    return date ? QVariant(ado::IsoDateTime(*date)) : value;
}

}

bool StoreTimesInStoredForm(ado::Connection& cn, const StoredFormSteps& steps)
{
    // Every start looks, so a database restored from an older copy is mended too; once rewritten a
    // row no longer matches and the look is one read of the table.
    const int batch = std::max(1, steps.BatchRows);
    struct Yielding {
        ado::Connection& Cn;
        int Was;
        ~Yielding() { Cn.SetBusyRetryMs(Was); }
    } yielding{cn, cn.BusyRetryMs()};
    cn.SetBusyRetryMs(ConversionRetryMs);
    QVariant after = 0;
    for (;;) {
        ado::ResultRows found;
        if (!cn.Run(QStringLiteral("SELECT TrxId, TimeIn, TimeOut FROM TimeClock WHERE TrxId > ? AND (TimeIn NOT GLOB ? OR TimeOut NOT GLOB ?) "
                                   "ORDER BY TrxId LIMIT ?"),
                    {after, StoredFormPattern(), StoredFormPattern(), batch}, cn.CommandTimeout(), &found))
            return false;
        if (found.Rows.isEmpty())
            return true;
        after = found.Rows.last().value(0);

        struct Change {
            QVariantList Row;
            QVariant TimeIn;
            QVariant TimeOut;
        };
        std::vector<Change> changes;
        for (const QVariantList& row : std::as_const(found.Rows)) {
            Change c{row, InStoredForm(row.value(1)), InStoredForm(row.value(2))};
            if (c.TimeIn != row.value(1) || c.TimeOut != row.value(2))
                changes.push_back(std::move(c));
        }
        if (steps.AfterLook)
            steps.AfterLook();
        // An empty TimeIn or a text that is no date matches every time: no write is begun for those.
        if (changes.empty())
            continue;

        ado::Transaction trx(cn, true);
        if (!trx.IsActive())
            return false;
        for (const Change& c : changes) {
            // Each time only while it still holds what was read: another clock may have punched the
            // row out, or someone corrected it on the card, since the look.
            if (!cn.Execute(QStringLiteral("UPDATE TimeClock SET TimeIn = CASE WHEN TimeIn IS ? THEN ? ELSE TimeIn END, "
                                           "TimeOut = CASE WHEN TimeOut IS ? THEN ? ELSE TimeOut END WHERE TrxId = ?"),
                            {c.Row.value(1), c.TimeIn, c.Row.value(2), c.TimeOut, c.Row.value(0)}))
                return false;
        }
        if (!trx.Commit())
            return false;
        if (steps.BetweenBatches)
            steps.BetweenBatches();
        else
            QThread::msleep(RestBetweenBatchesMs);
    }
}
