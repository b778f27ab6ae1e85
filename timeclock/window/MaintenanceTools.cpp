/*
 * Does the database work behind the maintenance entries: it reads the library version, settings
 * and schema, runs typed statements, and changes time-outs and time clock rows. Reading is kept
 * apart from formatting, so ReadSchema's one result serves both the message box, by way of
 * SchemaLines, and the printer, by way of PrintSchema. Reads of settings and schema go through
 * GuardedRead on VmAdoCn. Commands share the program's single vmAdoCmd, so each user sets its type
 * and text anew before Execute. The query box and the password listing both take over the data
 * control they are given.
 */
#include "timeclock/window/MaintenanceTools.h"

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/DataControl.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/trap/AdoFailure.h"
#include "timeclock/startup/DbHelpers.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/startup/Program.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const QString Module = QStringLiteral("frmTimeClock");
const QString CrLf = QStringLiteral("\r\n");
const QString SchemaReportTitle = QStringLiteral("Database Schema");

// A column line stands under its table's name by this much: six blanks in the box, a third of
// an inch on paper.
const QString ColumnIndent = QStringLiteral("      ");
constexpr int PrintedColumnIndent = 480;
// Room kept free at the foot of every printed page, in twips.
constexpr int PageFoot = 720;

// No rows, a row without columns and a NULL all come out as an empty string. A failed read has to
// be told apart earlier, by the optional that GuardedRead returns.
QString FirstValue(const ado::ResultRows& rows)
{
    if (rows.Rows.isEmpty() || rows.Rows.first().isEmpty())
        return {};
    return rows.Rows.first().first().toString();
}

// A text column's declared length, as the schema listing shows it beside the type; SQLite keeps
// the number only as part of the declared type and does not enforce it.
QString MaxLengthOf(const QString& declaredType)
{
    // The type word may stand anywhere in the declared type, in any letter case, while the length
    // must be a single number in brackets. So "nvarchar( 20 )" gives "20", plain "TEXT" gives an
    // empty string, and "DECIMAL(10,2)" is already turned away by the first test.
    static const QRegularExpression textType(QStringLiteral(R"(CHAR|CLOB|TEXT)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression length(QStringLiteral(R"(\(\s*(\d+)\s*\))"));
    if (!declaredType.contains(textType))
        return {};
    const auto m = length.match(declaredType);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString ColumnText(const SchemaColumn& column)
{
    return column.Name + QStringLiteral(" (") + column.Type + QStringLiteral(") Max Length: ") + column.MaxLength;
}

QString CountText(int count, const char* what)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(what));
}

// Lays out the schema listing on the printer. Each step returns false when it failed; the caller
// then ends the document with what was printed so far.
class SchemaPrintout {
public:
    SchemaPrintout(PrintContext& ctx, QString database) : ctx_(ctx), database_(std::move(database)) {}

    // Has to come before the first Line: while pageLimit_ is still 0 every line would seem to
    // cross the foot of the page, and the new page's heading would fail as well.
    bool Begin()
    {
        pageLimit_ = std::lround(ctx_.Printer.ScaleHeight() - PageFoot);
        return PageHeader();
    }

    bool Line(int x, const QString& text, const QFont& font)
    {
        // An empty text is measured as an "X", so that it still takes up the height of an ordinary
        // line.
        const double height = ctx_.Printer.TextHeight(font, text.isEmpty() ? QStringLiteral("X") : text);
        // The page changes before a line that would cross the limit; one that ends exactly on it
        // still fits. With a limit of 15000 and a height of 240, a line at 14760 stays and one at
        // 14761 moves on, to be printed at the y_ that PageHeader has set.
        if (y_ + height > pageLimit_ && !(ctx_.NewPage() && PageHeader()))
            return false;
        return PHrz(ctx_, x, y_, text, font) && Advance(height);
    }

private:
    // Moves the print position down in whole twips and keeps it within 32767, the largest signed
    // 16-bit number. From 32700 a step of 100 is refused and y_ stays where it was. The sum is
    // made in double, so it cannot overflow before the test.
    bool Advance(double twips)
    {
        const double next = y_ + std::round(twips);
        if (next > std::numeric_limits<std::int16_t>::max())
            return false;
        y_ = static_cast<int>(next);
        return true;
    }

    bool PageHeader()
    {
        y_ = 10;
        const QFont& title = ctx_.ReportFont(1);
        const QFont& heading = ctx_.ReportFont(3);
        if (!PrintCenter(ctx_, y_, SchemaReportTitle, title) || !Advance(ctx_.Printer.TextHeight(title, SchemaReportTitle)))
            return false;
        const QString page = QStringLiteral("Page %1").arg(ctx_.Printer.Page());
        // The database and the page number share one line, so y_ moves on only after both are
        // printed.
        if (!PHrz(ctx_, 0, y_, database_, heading) || !PrHrz(ctx_, ContentWidth, y_, page, heading))
            return false;
        if (!Advance(ctx_.Printer.TextHeight(heading, page)) || !Advance(200))
            return false;
        // A page too short for its own heading would start page after page.
        return y_ < pageLimit_;
    }

    // Held by reference: the print context must outlive this object.
    PrintContext& ctx_;
    QString database_;
    // The lowest position the bottom of a line may reach, in twips; set by Begin.
    long pageLimit_ = 0;
    int y_ = 0;
};

} // namespace

QString DataLibraryVersion(Program& p)
{
    trap::Guard guard(Module, QStringLiteral("DataLibraryVersion"));
    const auto rows = GuardedRead(*p.VmAdoCn, QStringLiteral("SELECT sqlite_version()"));
    return rows ? FirstValue(*rows) : QString();
}

std::vector<DbProperty> ConnectionProperties(Program& p)
{
    trap::Guard guard(Module, QStringLiteral("ConnectionProperties"));
    ado::Connection& cn = *p.VmAdoCn;
    std::vector<DbProperty> properties{
        {QStringLiteral("Data Source"), cn.ConnectionString()},
        {QStringLiteral("Provider"), QStringLiteral("SQLite")},
        {QStringLiteral("Connect Timeout"), QString::number(cn.ConnectionTimeout())},
        {QStringLiteral("Command Timeout"), QString::number(cn.CommandTimeout())},
    };
    // The settings that say how the file is kept and how this connection treats it.
    static const char* const pragmas[] = {
        "encoding",     "page_size",   "page_count", "freelist_count", "auto_vacuum",    "journal_mode",
        "synchronous",  "locking_mode", "busy_timeout", "cache_size",  "temp_store",     "foreign_keys",
        "query_only",   "schema_version", "user_version", "application_id",
    };
    // The first four entries come from the connection object and are listed even when the first of
    // these reads fails. A setting that gives no row is listed with an empty value and the loop
    // goes on; only a failed read ends it.
    for (const char* pragma : pragmas) {
        const QString name = QString::fromLatin1(pragma);
        const auto rows = GuardedRead(cn, QStringLiteral("PRAGMA ") + name);
        if (!rows)
            break;
        properties.push_back({name, FirstValue(*rows)});
    }
    return properties;
}

QString PropertiesText(const std::vector<DbProperty>& properties)
{
    QString text;
    for (const DbProperty& property : properties)
        text += property.Name + QStringLiteral(" = ") + property.Value + CrLf;
    return text;
}

void ShowDbProperties(Program& p)
{
    trap::Guard guard(Module, QStringLiteral("mnuFileDbProps_Click"));
    // Neither read stops the box: an unreadable version leaves the title without a number, and a
    // failed setting only shortens the list.
    const QString version = DataLibraryVersion(p);
    const QString text = PropertiesText(ConnectionProperties(p));
    dialogs::MsgBox(text, dialogs::Information, QStringLiteral("DbVersion = ") + version);
}

// All or nothing: when the columns of one table cannot be read, the tables gathered so far are
// dropped, so that no caller takes a partial listing for the whole. A database without tables
// gives an empty list, not nullopt.
std::optional<std::vector<SchemaTable>> ReadSchema(Program& p)
{
    trap::Guard guard(Module, QStringLiteral("ReadSchema"));
    ado::Connection& cn = *p.VmAdoCn;
    // NOCASE sorts "alpha" before "Beta"; SQLite's default order compares bytes and would put
    // every capital letter first.
    const auto tables = GuardedRead(cn, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' "
                                                       "ORDER BY name COLLATE NOCASE, name"));
    if (!tables)
        return std::nullopt;
    std::vector<SchemaTable> schema;
    for (const QVariantList& row : tables->Rows) {
        const QString name = row.value(0).toString();
        // The engine's own bookkeeping (key counters, statistics) is no table of the program's.
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        const auto columns = GuardedRead(cn, QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {name});
        if (!columns)
            return std::nullopt;
        SchemaTable table{name, {}};
        for (const QVariantList& column : columns->Rows) {
            const QString type = column.value(1).toString();
            table.Columns.push_back({column.value(0).toString(), type, MaxLengthOf(type)});
        }
        schema.push_back(std::move(table));
    }
    return schema;
}

std::vector<QString> SchemaLines(const std::vector<SchemaTable>& tables)
{
    std::vector<QString> lines;
    for (const SchemaTable& table : tables) {
        lines.push_back(table.Name);
        for (const SchemaColumn& column : table.Columns)
            lines.push_back(ColumnIndent + ColumnText(column));
    }
    return lines;
}

bool PrintSchema(PrintContext& ctx, const std::vector<SchemaTable>& tables, const QString& database)
{
    trap::Guard guard(Module, QStringLiteral("PrintSchema"), {database});
    SchemaPrintout out(ctx, database);
    // From here on ok carries the first failure: both loops test it before each line, so nothing
    // is laid out after a line that failed. With no tables the document is the page heading alone.
    bool ok = out.Begin();
    // Laid out from the tables themselves: a table name may itself start with blanks.
    for (auto table = tables.begin(); ok && table != tables.end(); ++table) {
        ok = out.Line(0, table->Name, ctx.ReportFont(4));
        for (auto column = table->Columns.begin(); ok && column != table->Columns.end(); ++column)
            ok = out.Line(PrintedColumnIndent, ColumnText(*column), ctx.ReportFont(5));
    }
    // The document is closed normally only when every line was printed. A failure in EndDoc itself
    // also clears ok, and so takes the same way out as a failed line.
    if (ok)
        ok = trap::Attempt([&] { return ctx.EndDoc(); },
                           [&] { return trap::Failure{482, QStringLiteral("Printer error"), ctx.Printer.LastError()}; });
    if (!ok)
        EndReportAfterFailure(ctx, SchemaReportTitle);
    return ok;
}

void ShowDbSchema(Program& p, PrintContext& ctx)
{
    trap::Guard guard(Module, QStringLiteral("mnuFileDbSchema_Click"));
    const QString version = DataLibraryVersion(p);
    // Read before the printer is asked for, so a database that cannot be read does not lead to a
    // printer choice with nothing to print.
    const auto tables = ReadSchema(p);
    if (!tables)
        return;
    // The result is not needed: the box below shows the listing whether it was printed, failed to
    // print or was cancelled.
    if (SelectAPrinter(ctx, false))
        PrintSchema(ctx, *tables, p.VmAdoCn->ConnectionString());
    QString text;
    for (const QString& line : SchemaLines(*tables))
        text += line + CrLf;
    text += CrLf + CrLf;
    dialogs::MsgBox(text, dialogs::Information, QStringLiteral("DbVersion = ") + version);
}

QString QueryBoxStartText()
{
    return QStringLiteral("Select * from DbVersion");
}

bool IsQueryText(const QString& typed)
{
    return typed.trimmed().left(6).toUpper() == QLatin1String("SELECT");
}

StatementOutcome RunQueryBoxStatement(Program& p, ado::DataControl& Adodc1, const QString& typed,
                                      const std::function<void()>& showGrid)
{
    // Errors are shown here and the count box still follows: the person typing the statement
    // reads what went wrong and types again. A statement may carry a password, so the log masks it.
    trap::Guard guard(Module, QStringLiteral("RunQueryBoxStatement"), {trap::Secret(typed)}, trap::OnError::Silent);
    const auto showError = [&](const ado::Error& error) {
        guard.Report(trap::FailureFrom<ado::Error>::Of(error));
        dialogs::MsgBox(QStringLiteral("Error: %1 %2").arg(error.Number).arg(error.Description), dialogs::Information,
                        QStringLiteral("Error: will Resume Next"));
    };

    // Done ahead of a command as well as a query, so the data control holds no open recordset
    // while the statement runs.
    if (Adodc1.IsOpen())
        Adodc1.CloseRecordset();
    StatementOutcome outcome;
    outcome.IsQuery = IsQueryText(typed);
    if (!outcome.IsQuery) {
        ado::Command& cmd = *p.vmAdoCmd;
        cmd.SetCommandType(ado::Command::adCmdText);
        cmd.SetCommandText(typed);
        // After a failure Count keeps its initial 0, so the error box is followed by "0 Records
        // Changed".
        outcome.Ok = cmd.Execute();
        if (outcome.Ok)
            outcome.Count = cmd.RecordsAffected();
        else
            showError(cmd.LastError());
        dialogs::MsgBox(CountText(outcome.Count, "Records Changed"), dialogs::Information, QStringLiteral("Records Changed"));
        return outcome;
    }

    InitDcClientSide(Adodc1, *p.VmAdoCn);
    Adodc1.SetRecordSource(typed.trimmed());
    outcome.Ok = Adodc1.Refresh();
    if (!outcome.Ok)
        showError(Adodc1.LastError());
    // Called after a failed Refresh too, because txCmd_Enter has hidden the grid and relies on
    // this call to bring it back. A caller without a window leaves the function empty, and an
    // empty std::function must not be called.
    if (showGrid)
        showGrid();
    // A failed Refresh may leave no recordset to count, so the control is asked whether it is open
    // first.
    outcome.Count = Adodc1.IsOpen() ? Adodc1.RecordCount() : 0;
    dialogs::MsgBox(CountText(outcome.Count, "Records Found"), dialogs::Information, QStringLiteral("Records Found"));
    return outcome;
}

bool BindPasswordGrid(Program& p, ado::DataControl& Adodc1)
{
    trap::Guard guard(Module, QStringLiteral("BindPasswordGrid"));
    InitDcClientSide(Adodc1, *p.VmAdoCn);
    Adodc1.SetRecordSource(QStringLiteral("Select * from Passwords"));
    // The error is handed over as a function, since LastError has something to tell only after
    // Refresh has run and failed.
    return trap::Attempt([&] { return Adodc1.Refresh(); }, [&] { return Adodc1.LastError(); });
}

// "30 sec" gives 30, "1e3" gives 1000, "2.5" gives 2 and "3.5" gives 4, as nearbyint rounds halves
// to the even number in the default rounding mode. "-5" gives nullopt, but "-0.4" rounds to zero
// and is accepted as 0.
std::optional<int> TimeOutAnswer(const QString& answer)
{
    static const QRegularExpression leadingNumber(QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
    const auto m = leadingNumber.match(answer);
    if (!m.hasMatch())
        return 0;
    const double seconds = std::nearbyint(m.captured(1).toDouble());
    // The range is tested while the value is still a double, because converting one that does not
    // fit an int is undefined behaviour. Written as a negation, the test refuses a NaN as well.
    if (!(seconds >= 0 && seconds <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(seconds);
}

QString TimeOutsText(Program& p)
{
    return QStringLiteral("VmAdoCn.ConnectionTimeout = %1\r\nVmAdoCn.CommandTimeout = %2\r\nvmAdoCmd.CommandTimeout = %3")
        .arg(p.VmAdoCn->ConnectionTimeout())
        .arg(p.VmAdoCn->CommandTimeout())
        .arg(p.vmAdoCmd->CommandTimeout());
}

void TestFunction(Program& p)
{
    trap::Guard guard(Module, QStringLiteral("mnuFileTestFunction_Click"));
    const QString title = QStringLiteral("Current TimeOuts:");
    dialogs::MsgBox(TimeOutsText(p), dialogs::Information, title);
    const auto answer = dialogs::InputBox(QStringLiteral("Enter the command TimeOut in seconds (0 = no limit)"),
                                          QStringLiteral("TimeOut"));
    // Two different refusals: no answer at all means Cancel and passes silently, while an answer
    // that TimeOutAnswer turns down gets a box of its own. Either way the time-outs stay as they
    // were.
    if (answer) {
        if (const auto seconds = TimeOutAnswer(*answer)) {
            // The connection and the command each keep their own time-out, and statements here run
            // through both: the schema and settings reads on the connection, typed commands on
            // vmAdoCmd. Setting only one would leave the other on the old limit.
            p.VmAdoCn->SetCommandTimeout(*seconds);
            p.vmAdoCmd->SetCommandTimeout(*seconds);
        } else {
            dialogs::MsgBox(QStringLiteral("\"%1\" is no time-out.\r\nEnter a whole number of seconds, 0 for no limit.")
                                .arg(answer->trimmed()),
                            dialogs::Exclamation, QStringLiteral("TimeOut"));
        }
    }
    // The values are read back from the objects, so this box shows what is now in force and not
    // merely what was typed.
    dialogs::MsgBox(TimeOutsText(p), dialogs::Information, title);
}

bool ResetDataBase(Program& p)
{
    trap::Guard guard(Module, QStringLiteral("mnuResetDb_Click"));
    // The second button, No, is the preselected one, so pressing Enter out of habit does not start
    // the deletion.
    const int answer = dialogs::MsgBox(
        QStringLiteral("Every time clock entry of every employee will be deleted: all work sessions and all "
                       "vacation, sick, holiday and lunch/break entries, posted or not.\r\n"
                       "The employee records stay.\r\n\r\n"
                       "Delete all time clock entries?"),
        dialogs::YesNoCancel | dialogs::DefaultButton2, QStringLiteral("Caution, you are about to delete all time clock entries"));
    // Anything but an explicit Yes ends here. The caller gets the same false for a declined
    // question as for a failed command, and in both cases leaves the screen as it is.
    if (answer != dialogs::Yes)
        return false;
    ado::Command& cmd = *p.vmAdoCmd;
    cmd.SetCommandType(ado::Command::adCmdText);
    cmd.SetCommandText(QStringLiteral("Delete * from TimeClock"));
    return trap::Attempt([&] { return cmd.Execute(); }, [&] { return cmd.LastError(); });
}
