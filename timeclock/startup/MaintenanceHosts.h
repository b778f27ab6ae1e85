#pragma once

#include <QString>
#include <QStringList>

// The computers that see the maintenance group of the File menu: those whose name begins with one
// of a few five-letter prefixes chosen when the program is built.
QStringList MaintenanceHostPrefixes();

// Compares the first five characters of the name (the whole name when it is shorter) with each
// prefix, ignoring letter case: host names are usually written in lower case here.
bool IsMaintenanceHost(const QString& LocalComputerName, const QStringList& prefixes);
