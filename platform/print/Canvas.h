#pragma once

#include <QFont>
#include <QString>

#include <vector>

class QPainter;
class QPaintDevice;

// A surface the reports draw on the way the program's printer object did: a current position,
// a font and a line width, with every position and size in twips (1440 to the inch) unless the
// scale mode says otherwise. The printer and the on-screen page are both canvases, so they draw
// the same operations with the same code.
namespace print {

inline constexpr double TwipsPerInch = 1440.0;

// Units of the public coordinates; the recording keeps twips whatever the mode.
enum class ScaleMode { Twips = 1, Points = 2, Pixels = 3, Inches = 5, Millimeters = 6, Centimeters = 7 };

// One drawing operation as it was carried out; positions in twips, Y from the top of the
// printable area (the page) or of the window (the screen preview).
struct Op {
    enum class Kind { Font, Text, Line, NewPage, EndDoc, Abort };

    Kind kind = Kind::Text;
    int page = 1;
    QString text;
    QFont font;     // Font and Text: the font in force
    double x = 0;   // Text: left edge; Line: start
    double y = 0;   // Text: top of the text's cell; Line: start
    double x2 = 0;  // Line: end
    double y2 = 0;
    int drawWidth = 1; // Line: pen width in device pixels
};

class Canvas {
public:
    Canvas();
    virtual ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    ScaleMode GetScaleMode() const { return scaleMode_; }
    void SetScaleMode(ScaleMode mode) { scaleMode_ = mode; }

    double CurrentX() const;
    double CurrentY() const;
    void SetCurrentX(double x);
    void SetCurrentY(double y);

    const QFont& Font() const { return font_; }
    void SetFont(const QFont& font);

    int DrawWidth() const { return drawWidth_; }
    void SetDrawWidth(int width);

    // Extent of a text in the current font (or the given one) on this device, in scale units.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    double TextWidth(const QFont& font, const QString& text) const;
    double TextHeight(const QFont& font, const QString& text) const;
    // The same in twips whatever the scale mode.
    double TextWidthInTwips(const QFont& font, const QString& text) const;
    double TextHeightInTwips(const QFont& font, const QString& text) const;

    // Prints the text with its top-left corner at the current position, then moves to the start
    // of the next line. False when the device refused (see LastError).
    bool Print(const QString& text);
    // A straight line between two points in scale units, DrawWidth pixels wide.
    bool Line(double x1, double y1, double x2, double y2);

    // Every operation carried out since the canvas was made or the recording was cleared.
    const std::vector<Op>& Recording() const { return recording_; }
    void ClearRecording() { recording_.clear(); }

    QString LastError() const { return lastError_; }

    // Draws one recorded operation on a painter whose device has the given resolution.
    static void Draw(QPainter& painter, const Op& op, double dpiX, double dpiY);

protected:
    // The device whose font metrics and resolution the canvas measures with.
    virtual const QPaintDevice* MeasureDevice() const = 0;
    // Carries out an operation that has just been recorded; false when the device refused.
    virtual bool Emit(const Op& op) = 0;
    // Page number stamped on recorded operations.
    virtual int CurrentPage() const { return 1; }

    bool Perform(const Op& op);
    // Back to a fresh surface: origin, default font, width 1, nothing recorded.
    void ResetState();
    void SetLastError(const QString& error) { lastError_ = error; }
    double TwipsPerUnitX() const;
    double TwipsPerUnitY() const;

private:

    ScaleMode scaleMode_ = ScaleMode::Twips;
    double x_ = 0; // twips
    double y_ = 0;
    QFont font_;
    int drawWidth_ = 1;
    std::vector<Op> recording_;
    QString lastError_;
};

} // namespace print
