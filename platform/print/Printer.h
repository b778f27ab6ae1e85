#pragma once

#include "platform/print/Canvas.h"

#include <memory>

class QPainter;
class QPrinter;

namespace print {

enum class Orientation { Portrait = 1, Landscape = 2 };

// The printer the reports print to. A document begins with the first thing drawn (text, line or
// new page) and lasts until EndDoc or Abort; the page number counts from 1 within it. Positions are
// measured from the top-left corner of the printable area, not of the paper.
class Printer final : public Canvas {
public:
    Printer();
    ~Printer() override;

    // The device behind the printer: the printer dialog fills it in, tests set PDF output on it.
    QPrinter& Device() { return *device_; }
    const QPrinter& Device() const { return *device_; }

    // True when a job has somewhere to go: a named printer, or a file for file output.
    bool HasDestination() const;

    Orientation GetOrientation() const;
    // Refused (false) while a document is open.
    bool SetOrientation(Orientation orientation);

    // The printable area of the page in scale units.
    double ScaleWidth() const;
    double ScaleHeight() const;

    bool DocumentOpen() const;
    int Page() const { return page_; }
    bool NewPage();
    // Sends the document to the printer; nothing happens when none is open.
    bool EndDoc();
    // Ends a report that failed part-way: the document is closed cleanly with the pages drawn so far,
    // and the recording marks it as cut short.
    void Abort();

protected:
    const QPaintDevice* MeasureDevice() const override;
    bool Emit(const Op& op) override;
    int CurrentPage() const override { return page_; }

private:
    bool BeginDoc();
    bool CloseDoc();

    std::unique_ptr<QPrinter> device_;
    std::unique_ptr<QPainter> painter_;
    int page_ = 1;
};

} // namespace print
