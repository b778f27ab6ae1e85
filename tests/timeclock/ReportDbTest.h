#pragma once

#include "ClockDbTest.h"
#include "PrintRoutinesTest.h"

#include "support/DialogScript.h"
#include "timeclock/reports/PrintRoutines.h"

#include <algorithm>

// A database and a print layer whose printer writes a PDF of a portrait page 12220 by 15000 twips
// (printable), with made-up font measures.
class ReportDbTest : public ClockDbTest {
protected:
    ReportDbTest()
    {
        ctx.Metrics = &metrics;
        SetPrintablePage(ctx.Printer, 12220, 15000);
        ctx.Printer.Device().setOutputFormat(QPrinter::PdfFormat);
        ctx.Printer.Device().setOutputFileName(pdf);
    }

    std::vector<print::Op> TextsOf(const QString& text)
    {
        std::vector<print::Op> found;
        for (const print::Op& op : Texts(ctx.Printer)) {
            if (op.text == text)
                found.push_back(op);
        }
        return found;
    }

    // The rules drawn, each across the printable width from the page offset.
    std::vector<print::Op> RulesAcrossThePage()
    {
        const auto rules = Ops(ctx.Printer, print::Op::Kind::Line);
        for (const print::Op& rule : rules) {
            EXPECT_DOUBLE_EQ(rule.x, ctx.Xo);
            EXPECT_DOUBLE_EQ(rule.x2, 12220 + ctx.Xo);
            EXPECT_DOUBLE_EQ(rule.y, rule.y2);
        }
        return rules;
    }

    // The line of the PDF's text that holds `part`, blanks run together.
    static QString LineWith(const QString& text, const QString& part)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); });
        return line == lines.end() ? QString() : line->simplified();
    }

    // The PDF's pages, blank lines left out and blanks run together.
    QList<QStringList> Pages()
    {
        QList<QStringList> pages;
        for (const QString& page : PdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts)) {
            QStringList lines;
            for (const QString& l : page.split(QLatin1Char('\n'))) {
                if (!l.trimmed().isEmpty())
                    lines << l.simplified();
            }
            if (!lines.isEmpty())
                pages << lines;
        }
        return pages;
    }

    DialogScript script;
    FakeMetrics metrics;
    PrintContext ctx;
    QString pdf = folder.FilePath(QStringLiteral("report.pdf"));
};
