/*
 * Carries out canvas operations as one Qt print job at a time. NewPage, EndDoc and Abort wrap
 * their request in an operation and pass it to Perform; Emit then does the device work. The first
 * text, line or new page opens the job through BeginDoc, and EndDoc or Abort closes it through
 * CloseDoc. An active painter_ is the only sign of an open document.
 */
#include "platform/print/Printer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace print {

Printer::Printer() : device_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

Printer::~Printer()
{
    // Ends an open job directly on the painter, so no EndDoc operation is recorded.
    if (DocumentOpen())
        painter_->end();
}

bool Printer::HasDestination() const
{
    // PDF output needs no printer, only a file name.
    if (device_->outputFormat() == QPrinter::PdfFormat)
        return !device_->outputFileName().isEmpty();
    return device_->isValid() && !device_->printerName().isEmpty();
}

Orientation Printer::GetOrientation() const
{
    return device_->pageLayout().orientation() == QPageLayout::Landscape ? Orientation::Landscape
                                                                          : Orientation::Portrait;
}

bool Printer::SetOrientation(Orientation orientation)
{
    if (DocumentOpen()) {
        SetLastError(QStringLiteral("The orientation cannot change while a document is printing."));
        return false;
    }
    return device_->setPageOrientation(orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
}

double Printer::ScaleWidth() const
{
    // The layout gives inches: a printable width of 8 becomes 8 * 1440 = 11520 twips, then is
    // divided by the twips in one scale unit.
    return device_->pageLayout().paintRect(QPageLayout::Inch).width() * TwipsPerInch / TwipsPerUnitX();
}

double Printer::ScaleHeight() const
{
    return device_->pageLayout().paintRect(QPageLayout::Inch).height() * TwipsPerInch / TwipsPerUnitY();
}

bool Printer::DocumentOpen() const
{
    return painter_ && painter_->isActive();
}

bool Printer::NewPage()
{
    Op op;
    op.kind = Op::Kind::NewPage;
    return Perform(op);
}

bool Printer::EndDoc()
{
    // CloseDoc uses painter_ unchecked, so this guard must come before the operation is performed.
    if (!DocumentOpen())
        return true;
    Op op;
    op.kind = Op::Kind::EndDoc;
    return Perform(op);
}

void Printer::Abort()
{
    if (!DocumentOpen())
        return;
    Op op;
    op.kind = Op::Kind::Abort;
    Perform(op);
}

const QPaintDevice* Printer::MeasureDevice() const
{
    return device_.get();
}

bool Printer::BeginDoc()
{
    if (!HasDestination()) {
        SetLastError(QStringLiteral("No printer has been chosen."));
        return false;
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(device_.get())) {
        // Dropping the painter leaves the document closed, so the next drawing operation tries to
        // begin again.
        painter_.reset();
        const QString file = device_->outputFileName();
        SetLastError(file.isEmpty() ? QStringLiteral("The printer \"%1\" could not start the document.")
                                          .arg(device_->printerName())
                                    : QStringLiteral("The file \"%1\" could not be written.").arg(file));
        return false;
    }
    page_ = 1;
    return true;
}

bool Printer::CloseDoc()
{
    const bool ended = painter_->end();
    // The painter goes even when ending failed; the document counts as closed either way.
    painter_.reset();
    if (!ended)
        SetLastError(QStringLiteral("The printer did not accept the end of the document."));
    return ended;
}

bool Printer::Emit(const Op& op)
{
    switch (op.kind) {
    // A font change alone opens no document, since each text operation carries its own font.
    case Op::Kind::Font:
        return true;
    case Op::Kind::Text:
    case Op::Kind::Line:
        if (!DocumentOpen() && !BeginDoc())
            return false;
        Draw(*painter_, op, device_->logicalDpiX(), device_->logicalDpiY());
        return true;
    case Op::Kind::NewPage:
        if (!DocumentOpen() && !BeginDoc())
            return false;
        if (!device_->newPage()) {
            SetLastError(QStringLiteral("The printer could not start a new page."));
            return false;
        }
        // Counted only once the device has turned the page. A new page as the first operation
        // begins at page 1 and goes on at 2.
        ++page_;
        return true;
    case Op::Kind::EndDoc:
    case Op::Kind::Abort:
        return CloseDoc();
    }
    return false;
}

} // namespace print
