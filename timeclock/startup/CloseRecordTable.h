#pragma once

namespace ado {
class Connection;
}

// The close record (payroll/CloseRecord): one row per close of a pay period, in the order the
// closes were made, with the close's own mark, the path of its export while it waits under its
// pending name, and the file it was put in place as. A database made before the record existed lacks
// the table; start-up adds it, empty: the periods closed before then count as closed in the order of
// their ending days. A table made before the record kept the export files gets their columns, empty.
// False when it is missing and could not be added (the connection's LastError says why).
bool AddCloseRecordTable(ado::Connection& cn);
