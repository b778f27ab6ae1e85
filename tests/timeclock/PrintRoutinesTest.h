#pragma once

#include "platform/print/Canvas.h"
#include "platform/print/FontMetricsSource.h"
#include "platform/print/Printer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

// Text of a PDF as pdftotext lays it out; pages are separated by form feeds.
inline QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// How much of a grabbed page is drawn on.
inline int NonWhitePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != QColor(Qt::white))
                ++count;
        }
    }
    return count;
}

inline std::vector<print::Op> Ops(const print::Canvas& c, print::Op::Kind kind)
{
    std::vector<print::Op> ops;
    std::copy_if(c.Recording().begin(), c.Recording().end(), std::back_inserter(ops),
                 [kind](const print::Op& op) { return op.kind == kind; });
    return ops;
}

inline std::vector<print::Op> Texts(const print::Canvas& c)
{
    return Ops(c, print::Op::Kind::Text);
}

// The screen page after a report longer than one page: its first page alone, each text once in
// its place (a later page drawn over it puts two texts in one place, unreadable).
inline void ExpectFirstPageOnly(const print::Canvas& screen)
{
    std::set<std::pair<double, double>> places;
    bool firstPage = false;
    const auto texts = Texts(screen);
    for (const print::Op& op : texts) {
        firstPage = firstPage || op.text.endsWith(QLatin1String("Page 1"));
        EXPECT_FALSE(op.text.endsWith(QLatin1String("Page 2"))) << op.text.toStdString();
        EXPECT_TRUE(places.insert({op.x, op.y}).second) << "drawn over: " << op.text.toStdString();
    }
    EXPECT_TRUE(firstPage);
}

// A page without margins whose printable area is `width` by `height` twips as the page is turned.
inline void SetPrintablePage(print::Printer& printer, double width, double height,
                             print::Orientation orientation = print::Orientation::Portrait)
{
    const bool landscape = orientation == print::Orientation::Landscape;
    const double paperWidth = landscape ? height : width;
    const double paperHeight = landscape ? width : height;
    const QPageSize size(QSizeF(paperWidth / 1440, paperHeight / 1440), QPageSize::Inch);
    printer.Device().setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                               QMarginsF(), QPageLayout::Inch));
}

// Font measures made up for a test: by default each character is `charWidth` twips wide and the
// line `lineHeight` twips high per point of size, per face; a test may replace either function.
class FakeMetrics final : public print::FontMetricsSource {
public:
    struct Face {
        double charWidth;
        double lineHeight;
    };

    FakeMetrics()
    {
        width = [this](const QFont& f, const QString& text) {
            return static_cast<double>(text.size()) * FaceOf(f).charWidth * f.pointSize();
        };
        height = [this](const QFont& f, const QString&) { return FaceOf(f).lineHeight * f.pointSize(); };
    }
    FakeMetrics(const FakeMetrics&) = delete;
    FakeMetrics& operator=(const FakeMetrics&) = delete;

    double TextWidth(const QFont& font, const QString& text) const override
    {
        widthsAsked.push_back(font);
        return width(font, text);
    }

    double TextHeight(const QFont& font, const QString& text) const override
    {
        heightsAsked.push_back({font, text});
        return height(font, text);
    }

    Face FaceOf(const QFont& f) const
    {
        const auto it = faces.find(f.family());
        return it == faces.end() ? Face{11, 23} : it->second;
    }

    std::map<QString, Face> faces;
    std::function<double(const QFont&, const QString&)> width;
    std::function<double(const QFont&, const QString&)> height;
    mutable std::vector<QFont> widthsAsked;
    mutable std::vector<std::pair<QFont, QString>> heightsAsked;
};
