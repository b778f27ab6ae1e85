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
#include <QRectF>
#include <QRegularExpression>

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

// A word of a PDF page with its box, as `pdftotext -bbox` gives it (points from the page's top left).
struct PdfWord {
    int Page = 0;
    QRectF Box;
    QString Text;
};

inline std::vector<PdfWord> PdfWords(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    std::vector<PdfWord> words;
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext -bbox failed: " << p.readAllStandardError().toStdString();
        return words;
    }
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page\b|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    int page = 0;
    for (auto it = tag.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        text.replace(QLatin1String("&amp;"), QLatin1String("&")).replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&#39;"), QLatin1String("'"));
        words.push_back({page, QRectF(from, to), text});
    }
    return words;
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
