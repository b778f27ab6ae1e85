#pragma once

namespace ado {
class Connection;
}

// The close record (payroll/CloseRecord): one row per close of a pay period, in the order the
// closes were made, with the close's own mark and the path of its export while it waits under its
// pending name. A database made before the record existed lacks the table; start-up adds it, empty:
// the periods closed before then count as closed in the order of their ending days.
// False when it is missing and could not be added (the connection's LastError says why).
bool AddCloseRecordTable(ado::Connection& cn);
