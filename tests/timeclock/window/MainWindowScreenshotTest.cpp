#include "MainWindowTest.h"

#include "platform/widgets/Twips.h"

#include <QCoreApplication>
#include <QImage>
#include <QPushButton>

namespace {

// A small business's clock, for the picture of the main window in the documentation.
const QString kDemoStaff = QStringLiteral(
    "INSERT INTO Employees (LastName, FirstName, MI, Wage) VALUES"
    " ('Alvarez', 'Maria', 'L', 18.5), ('Brooks', 'Daniel', NULL, 16),"
    " ('Chen', 'Wei', NULL, 21.25), ('Dubois', 'Claire', 'A', 17),"
    " ('Okafor', 'Emeka', NULL, 19.75), ('Svensson', 'Lars', 'P', 15.5);");

// Draws the main window as it opens on that clock: the clock buttons show the button face.
TEST_F(MainWindowTest, WindowOpensWithItsPanesInTheButtonFace)
{
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Width"), QStringLiteral("12000"));
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Height"), QStringLiteral("7800"));
    frmTimeClock& w = Start(kDemoStaff);
    QCoreApplication::processEvents();

    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), w.size() * shot.devicePixelRatio());
    QPushButton* punch = w.cmdTimeClock[0];
    const QPoint face = punch->mapTo(&w, QPoint(4, punch->height() / 2));
    EXPECT_EQ(QColor(shot.pixel(face)), w.Colors.ColorBtnBack);
}

} // namespace
