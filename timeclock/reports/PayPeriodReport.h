#pragma once

#include "shared/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

struct PrintContext;

// One employee's line of the pay-period report: the period's hours by kind and the wages.
struct PayPeriodSummary {
    QString Name;
    Currency Regular;
    Currency Overtime;
    Currency DoubleTime;
    Currency Vacation;
    Currency Sick;
    Currency Holiday;
    QString WagesText;
};

// One session under the summary line, posted or not.
struct PayPeriodDetailRow {
    QDateTime TimeIn;
    QVariant TimeOut; // QDateTime, or Null while punched in
    Currency Hours;
    QString SessionType;
    bool Posted = false;
};

// The printed pages of the pay-period run: a frame per page (title, report title with the date
// and time, column headings, legend, export note, page number, rule), one summary line per
// employee and, optionally, the sessions with day and week subtotals. Positions are twips of the
// content area. Every step returns false once the printer failed; Error() then says why.
class PayPeriodReport {
public:
    struct Settings {
        QString ReportTitle;       // "Proof Report for Pay Period Ending 1/15/2024"
        bool IncludeDetail = false;
        QString ExportFileName;    // empty when nothing is exported
        int OvertimeMethod = 0;
        std::function<QDateTime()> Now;
        // Lets the window breathe once per detail row.
        std::function<void()> Yield;
        // Lines the first page shows under its heading, before any employee.
        QStringList Notice;
    };

    PayPeriodReport(PrintContext& ctx, Settings settings);

    // Fixes the page bottom for the chosen printer and prints the first page's frame.
    bool Begin();
    bool PrintPpHeader();
    bool PpNextLine();
    bool SummaryLine(const PayPeriodSummary& line);
    // The name and a note in place of the figures of an employee whose hours could not be read.
    bool NotComputedLine(const QString& name);
    // The sessions of the span; prints nothing for none.
    bool PrintEmpDetail(const std::vector<PayPeriodDetailRow>& rows);
    bool Skip(int twips);

    int Y() const { return y_; }
    int PageBottom() const { return pageBottom_; }
    QString Error() const { return error_; }

private:
    bool Text(int x, const QString& text, int font);
    bool RightText(int x, const QString& text, int font);
    bool Advance(double twips);
    bool HeaderLine();
    bool Footer();
    bool Rule();
    bool DetailRow(const PayPeriodDetailRow& row, bool& printed, Currency& shown);
    bool Failed(const QString& why);

    PrintContext& ctx_;
    Settings settings_;
    int y_ = 0;
    int pageBottom_ = 0;
    QString error_;
};

// The summary columns of the overtime method, right to left from the wages: heading and figure.
struct PayPeriodColumn {
    int Right;
    QString Heading;
    QString PayPeriodSummary::*Text = nullptr; // set for the wages only
    Currency PayPeriodSummary::*Hours = nullptr;
};
std::vector<PayPeriodColumn> PayPeriodColumns(int OvertimeMethod);
