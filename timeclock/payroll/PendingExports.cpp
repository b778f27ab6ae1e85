#include "timeclock/payroll/PendingExports.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/format/DateText.h"
#include "platform/registry/Registry.h"
#include "timeclock/payroll/CloseRecord.h"
#include "timeclock/payroll/ExportFiles.h"
#include "timeclock/startup/Program.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("frmTimeClock");
const QString NotedKey = QStringLiteral("PendingExports");
const QString PendingPattern = QStringLiteral("*.pending-close-*");

// Names a version before the close record noted in the user's settings.
QStringList Noted()
{
    const QString json = registry::GetSetting(Program::Product(), Section, NotedKey, QString());
    QStringList names;
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array()) {
        if (!v.toString().isEmpty() && !names.contains(v.toString()))
            names << v.toString();
    }
    return names;
}

bool Exists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Only a plain file under a pending name can be what a Final Report left: a link, a FIFO or a folder
// was put there by someone else, and finishing it would give the name the clerk imports to whatever
// it leads to.
bool IsPlainFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString Sessions(int n)
{
    return n == 1 ? QStringLiteral("1 session") : QStringLiteral("%1 sessions").arg(n);
}

// Settles one pending file, the write lock held. False when there was nothing left to settle:
// another clock settled it since it was listed.
bool Settle(ado::Connection& VmAdoCn, const QString& folder, const QString& pending, const PendingExportParts& parts,
            const PendingExportSteps& steps, PendingExport& e)
{
    if (steps.Judging)
        steps.Judging(pending);
    if (!IsPlainFile(pending))
        return false;
    const auto closed = CloseOfPendingExport(VmAdoCn, parts.LastDay, parts.Mark);
    if (!closed) {
        e.Error = VmAdoCn.LastError().Description;
        return true;
    }
    e.Sessions = closed->Sessions;
    const auto flushed = [&] {
        if (!steps.Disk.Flush(folder))
            e.Error = process::SystemReason(errno);
    };
    if (closed->State == PendingClose::NotClosed) {
        // Not closed: the run stopped before its close committed, or the period was reopened since;
        // either way the period's next Final Report exports it.
        const bool removed = steps.Remove ? steps.Remove(pending) : ::unlink(QFile::encodeName(pending).constData()) == 0;
        if (!removed) {
            if (errno == ENOENT)
                return false;
            e.Error = process::SystemReason(errno);
            return true;
        }
        e.What = PendingExport::Done::ThrownAway;
        flushed();
    } else if (closed->State == PendingClose::ClosedOtherwise) {
        // Closed by another close since (a rerun after a reopen, another clock's Final Report):
        // finished, its lines would stand beside that close's export and pay the period twice.
        const QString superseded = SupersededExportName(pending);
        if (!steps.Disk.Rename(pending, superseded)) {
            if (errno == ENOENT)
                return false;
            e.Error = process::SystemReason(errno);
            return true;
        }
        e.What = PendingExport::Done::Superseded;
        e.Path = superseded;
        flushed();
    } else {
        if (!steps.Disk.Rename(pending, parts.Path)) {
            if (errno == ENOENT)
                return false;
            e.Error = process::SystemReason(errno);
            return true;
        }
        e.What = PendingExport::Done::Finished;
        flushed();
    }
    return true;
}

} // namespace

QString SupersededExportName(const QString& pending)
{
    QString name = pending;
    return name.replace(name.lastIndexOf(QStringLiteral(".pending-close-")), 15, QStringLiteral(".superseded-close-"));
}

QStringList NotedPendingExportFolders()
{
    QStringList folders;
    for (const QString& name : Noted()) {
        const QString folder = QFileInfo(name).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

std::vector<PendingExport> SettlePendingExports(ado::Connection& VmAdoCn, const QStringList& folders,
                                                const PendingExportSteps& steps)
{
    std::vector<PendingExport> found;
    const auto recorded = RecordedPendingExports(VmAdoCn);
    QStringList candidates;
    QStringList recordedNames;
    if (recorded) {
        for (const RecordedExport& r : *recorded) {
            recordedNames << r.Pending;
            candidates << r.Pending;
        }
    }
    // A folder is known by what it is, however its path is spelled.
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const QString& folder : folders) {
        struct stat st {};
        if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second)
            continue;
        const QDir dir(folder);
        for (const QString& name : dir.entryList({PendingPattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            const QString pending = dir.absoluteFilePath(name);
            if (!candidates.contains(pending))
                candidates << pending;
        }
    }
    QStringList passedOver;
    for (const QString& pending : candidates) {
        const auto parts = ParsePendingExportName(pending);
        if (!parts || !Exists(pending))
            continue;
        if (steps.Listed)
            steps.Listed(pending);
        PendingExport e;
        e.Pending = pending;
        e.Path = parts->Path;
        e.LastDay = parts->LastDay;
        e.Recorded = recordedNames.contains(pending);
        // Waits for a close another clock is committing, so its pending file is judged by it.
        ado::Transaction trans(VmAdoCn, true);
        if (!trans.IsActive())
            e.Error = VmAdoCn.LastError().Description;
        else if (!Settle(VmAdoCn, QFileInfo(pending).absolutePath(), pending, *parts, steps, e)) {
            // Settled by another clock meanwhile, which tells of it.
            passedOver << pending;
            continue;
        }
        found.push_back(std::move(e));
    }
    // A recorded export no longer under its pending name was put in place by its own run, which
    // stopped before telling the clerk where, or settled by another clock, which tells of it.
    for (const QString& pending : recordedNames) {
        if (passedOver.contains(pending)
            || std::any_of(found.begin(), found.end(), [&](const PendingExport& e) { return e.Pending == pending; }))
            continue;
        const auto parts = ParsePendingExportName(pending);
        // A folder out of reach (a network folder not mounted at this start) may still hold the file:
        // the record keeps it for a start that reaches it.
        if (const QString folder = QFileInfo(pending).absolutePath(); parts && !QFileInfo(folder).isDir()) {
            PendingExport e;
            e.Pending = pending;
            e.Path = parts->Path;
            e.LastDay = parts->LastDay;
            e.Recorded = true;
            e.Error = QStringLiteral("its folder %1 cannot be reached").arg(QDir::toNativeSeparators(folder));
            found.push_back(std::move(e));
            continue;
        }
        ado::Transaction trans(VmAdoCn, true);
        const auto still = trans.IsActive() ? RecordedPendingExports(VmAdoCn) : std::nullopt;
        if (!still || std::none_of(still->begin(), still->end(), [&](const RecordedExport& r) { return r.Pending == pending; }))
            continue;
        const auto closed = parts ? CloseOfPendingExport(VmAdoCn, parts->LastDay, parts->Mark) : std::nullopt;
        if (parts && !closed)
            continue;
        PendingExport e;
        e.Pending = pending;
        e.Recorded = true;
        if (parts && closed->State == PendingClose::Held && Exists(parts->Path)) {
            e.What = PendingExport::Done::Finished;
            e.Path = parts->Path;
            e.LastDay = parts->LastDay;
            e.Sessions = closed->Sessions;
            found.push_back(std::move(e));
        } else {
            // Its close is gone, or its file is: there is nothing to tell.
            if (ForgetPendingExport(VmAdoCn, pending))
                trans.Commit();
        }
    }
    return found;
}

void ForgetSettledExports(ado::Connection& VmAdoCn, const std::vector<PendingExport>& told)
{
    for (const PendingExport& e : told) {
        if (e.Recorded && e.What != PendingExport::Done::Failed)
            ForgetPendingExport(VmAdoCn, e.Pending);
    }
    // Names noted by an older version are let go of once nothing waits under them.
    QStringList noted = Noted();
    const qsizetype before = noted.size();
    noted.removeIf([](const QString& name) { return !Exists(name); });
    if (noted.size() != before) {
        const QByteArray json = QJsonDocument(QJsonArray::fromStringList(noted)).toJson(QJsonDocument::Compact);
        registry::Write(registry::Store::User, Program::Product(), Section, NotedKey, QString::fromUtf8(json));
    }
}

QString PendingExportsText(const std::vector<PendingExport>& found)
{
    QStringList parts;
    for (const PendingExport& e : found) {
        const QString day = datetext::ShortDate(e.LastDay);
        const QString pending = QDir::toNativeSeparators(e.Pending);
        const QString path = QDir::toNativeSeparators(e.Path);
        switch (e.What) {
        case PendingExport::Done::Finished:
            parts << QStringLiteral("The export of the Pay Period which ended %1 (%2 closed) was left pending by a Final Report "
                                    "that stopped just after the close. It has been finished under its name:\r\n%3")
                             .arg(day, Sessions(e.Sessions), path)
                    + (e.Error.isEmpty() ? QString()
                                         : QStringLiteral("\r\nThe folder could not be flushed to the disk (%1): should the "
                                                          "computer stop before it does, look for the file under its pending "
                                                          "name\r\n%2")
                                               .arg(e.Error, pending));
            break;
        case PendingExport::Done::ThrownAway:
            parts << QStringLiteral("An export of the Pay Period which ended %1 was left by a Final Report that stopped before "
                                    "the close, or the period was reopened since. The period is not closed, so the file has "
                                    "been thrown away:\r\n%2")
                         .arg(day, pending);
            break;
        case PendingExport::Done::Superseded:
            parts << QStringLiteral("An export of the Pay Period which ended %1 was left pending, but the period (%2 closed) has "
                                    "been closed otherwise since, so the file does not hold its lines as they were closed. It "
                                    "is kept as\r\n%3\r\nDo not import it. If no export of the period's last Final Report "
                                    "stands, reopen the period and print its Final Report again to export it whole.")
                         .arg(day, Sessions(e.Sessions), path);
            break;
        case PendingExport::Done::Failed:
            parts << QStringLiteral("An export of the Pay Period which ended %1 was left pending and could not be settled (%2). "
                                    "Its lines are in\r\n%3\r\nThe clock tries again at its next start; do not import it "
                                    "before then.")
                         .arg(day, e.Error, pending);
            break;
        }
    }
    return parts.join(QStringLiteral("\r\n\r\n"));
}

std::vector<PendingExport> SettleAndTellPendingExports(ado::Connection& VmAdoCn, const QStringList& folders,
                                                       const PendingExportSteps& steps, const std::vector<PendingExport>& told)
{
    std::vector<PendingExport> found = SettlePendingExports(VmAdoCn, folders + NotedPendingExportFolders(), steps);
    // One that still fails as it did is not told of again.
    std::erase_if(found, [&](const PendingExport& e) {
        return std::any_of(told.begin(), told.end(),
                           [&](const PendingExport& t) { return t.Pending == e.Pending && t.What == e.What && t.Error == e.Error; });
    });
    if (!found.empty())
        dialogs::MsgBox(PendingExportsText(found), dialogs::OkOnly | dialogs::Information, PendingExportsTitle);
    ForgetSettledExports(VmAdoCn, found);
    return found;
}
