#include "timeclock/startup/DatabaseChecks.h"

#include "platform/ado/Connection.h"
#include "platform/ado/JetSql.h"
#include "platform/ado/Transaction.h"
#include "platform/format/DateText.h"
#include "shared/ProgramTables.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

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
    static const QString pattern = QStringLiteral("????-??-?? ??:??:??");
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

bool StoreTimesInStoredForm(ado::Connection& cn)
{
    // Every start looks, so a database restored from an older copy is mended too; once rewritten a
    // row no longer matches and the look is one read of the table.
    ado::ResultRows found;
    if (!cn.Run(QStringLiteral("SELECT TrxId, TimeIn, TimeOut FROM TimeClock WHERE TimeIn NOT GLOB ? OR TimeOut NOT GLOB ?"),
                {StoredFormPattern(), StoredFormPattern()}, cn.CommandTimeout(), &found))
        return false;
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
    // An empty TimeIn or a text that is no date matches every time: no write is begun for those.
    if (changes.empty())
        return true;

    ado::Transaction trx(cn, true);
    if (!trx.IsActive())
        return false;
    for (const Change& c : changes) {
        // Only while the row still holds what was read: another clock may have changed it since.
        if (!cn.Execute(QStringLiteral("UPDATE TimeClock SET TimeIn = ?, TimeOut = ? WHERE TrxId = ? AND TimeIn IS ? AND TimeOut IS ?"),
                        {c.TimeIn, c.TimeOut, c.Row.value(0), c.Row.value(1), c.Row.value(2)}))
            return false;
    }
    return trx.Commit();
}
