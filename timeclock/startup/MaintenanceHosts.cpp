/*
 * Splits the comma-separated prefix list fixed at build time and matches computer names against
 * it.
 */
#include "timeclock/startup/MaintenanceHosts.h"

QStringList MaintenanceHostPrefixes()
{
    QStringList prefixes;
    for (const QString& part : QStringLiteral(TL_MAINTENANCE_HOST_PREFIXES).split(QLatin1Char(','))) {
        const QString prefix = part.trimmed();
        if (!prefix.isEmpty())
            prefixes << prefix;
    }
    return prefixes;
}

bool IsMaintenanceHost(const QString& LocalComputerName, const QStringList& prefixes)
{
    // A prefix must equal this piece entirely: "abc" matches the name "ABC" but not "abcde", and
    // one longer than five never matches.
    const QString start = LocalComputerName.left(5);
    for (const QString& prefix : prefixes) {
        if (start.compare(prefix, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
