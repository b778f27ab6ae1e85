#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct Program;
struct PrintContext;

namespace ado {
class DataControl;
}

// The maintenance group of the File menu: looking into and adjusting the database of a running
// clock. These routines do the work without the window; the window's menu handlers ask the
// administrator gate first and then call them.

struct DbProperty {
    QString Name;
    QString Value; // empty when the database gave no value
};

// The version of the database library the connection runs on ("3.40.1"); empty when unreadable.
QString DataLibraryVersion(Program& p);
// What the connection reports of itself: the file, the time-outs and the database's settings, in
// a fixed order. A failed read goes to the error-trap kit and ends the list there.
std::vector<DbProperty> ConnectionProperties(Program& p);
// "name = value" and CR LF per property.
QString PropertiesText(const std::vector<DbProperty>& properties);
// The information box titled "DbVersion = " and the library version, listing the properties.
void ShowDbProperties(Program& p);

struct SchemaColumn {
    QString Name;
    QString Type;      // the declared type, as written in the table's definition
    QString MaxLength; // the length of a text type ("50" for VARCHAR(50)); empty for others
};

struct SchemaTable {
    QString Name;
    std::vector<SchemaColumn> Columns;
};

// The user tables of the database (no views, no tables of the database engine itself), by name,
// each with its columns in their order. nullopt when the database could not be read.
std::optional<std::vector<SchemaTable>> ReadSchema(Program& p);
// One line per table ("TimeClock") and per column ("      TimeIn (DATETIME) Max Length: ").
std::vector<QString> SchemaLines(const std::vector<SchemaTable>& tables);
// Prints the listing on the printer chosen for ctx, with the database's file in each page's
// heading, and ends the document. A failure part-way ends the document with what was printed and
// says so; then false.
bool PrintSchema(PrintContext& ctx, const std::vector<SchemaTable>& tables, const QString& database);
// Reads the schema, offers to print it (nothing is printed when the printer choice is cancelled)
// and shows it in the information box titled "DbVersion = " and the library version.
void ShowDbSchema(Program& p, PrintContext& ctx);

// What the SQL command box holds when it opens.
QString QueryBoxStartText();
// True when the typed text, without leading and trailing blanks, begins with "SELECT" in any
// letter case: it is then run as the grid's record source, anything else as a command.
bool IsQueryText(const QString& typed);

struct StatementOutcome {
    bool IsQuery = false;
    bool Ok = false;
    int Count = 0; // rows found by a query, rows changed by a command
};

// Runs what was typed into the SQL command box. A query becomes the record source of the data
// control and is read; `showGrid` then lets the window lay the grid out over the result. A
// command runs through the program's command. Failures show their own box titled
// "Error: will Resume Next"; either way the count is shown last: "N Records Found" for a query,
// "N Records Changed" for a command.
StatementOutcome RunQueryBoxStatement(Program& p, ado::DataControl& Adodc1, const QString& typed,
                                      const std::function<void()>& showGrid = {});

// Binds the data control to the Passwords table, editable. False when it could not be read.
bool BindPasswordGrid(Program& p, ado::DataControl& Adodc1);

// The command time-out an answer of the time-out box asks for, in seconds: its leading number
// rounded to the nearest whole number (halves to the even one); an answer without a leading
// number is 0, no limit. nullopt for a negative number or one too large for a time-out.
std::optional<int> TimeOutAnswer(const QString& answer);
// "VmAdoCn.ConnectionTimeout = ..." and the two command time-outs, one per line.
QString TimeOutsText(Program& p);
// Shows the time-outs, asks for a new command time-out in seconds and gives it to both the
// connection and the program's command, then shows the time-outs again. Cancel changes nothing.
void TestFunction(Program& p);

// Asks in a Yes/No/Cancel box, and on Yes deletes every row of TimeClock: every work session and
// leave entry, posted or not. Employees stay. True when the rows were deleted.
bool ResetDataBase(Program& p);
