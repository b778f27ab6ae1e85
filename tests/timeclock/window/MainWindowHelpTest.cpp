/*
 * Checks the help menu of a started main window, together with two parts that need no window:
 * collecting statistics over a bare connection and judging whether a text is a web address. In the
 * window tests, registry values come first, then Start, then the boxes expected on a DialogScript,
 * and the menu entry is triggered last, because the boxes come up during the trigger. Addresses
 * handed to the window's OpenUrl hook end up in opened, which is what the tests compare.
 */
#include "MainWindowTest.h"

#include "platform/ado/Connection.h"
#include "timeclock/startup/Deployment.h"
#include "timeclock/window/frmAbout.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

// One database content and the two texts expected from it. Names and values are read side by side,
// so their line breaks have to match: the blank line after the version stands in both.
struct StatsCase {
    const char* what;
    const char* sql;
    const char* names;
    const char* values;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StatsCase; without it a failing case would be reported as raw bytes.
void PrintTo(const StatsCase& c, std::ostream* os)
{
    *os << c.what;
}

class AboutStatisticsTest : public ::testing::TestWithParam<StatsCase> {};

// The case's SQL is applied to a database that already has its tables and a version row: the case
// with empty SQL still expects version 12 and two counts of zero.
TEST_P(AboutStatisticsTest, ColumnsListWhatTheDatabaseHolds)
{
    // Declared before the connection and so destroyed after it; the database is no longer held by
    // cn when the folder goes.
    TempProgramFolder folder;
    const QString db = folder.DatabaseWithSql(QString::fromUtf8(GetParam().sql));
    ado::Connection cn;
    ASSERT_TRUE(cn.Open(db));
    const AboutStatistics stats = CollectAboutStatistics(cn);
    EXPECT_EQ(stats.Names, QString::fromUtf8(GetParam().names));
    EXPECT_EQ(stats.Values, QString::fromUtf8(GetParam().values));
}

// The cases fix which lines may go missing. Without sessions the pay period line is left out,
// while employees and sessions are listed with 0. A deleted version row takes its line and the
// blank line with it, but a row whose version is NULL keeps both and reads Unknown.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, AboutStatisticsTest,
    ::testing::Values(
        StatsCase{"two periods and an open session",
                  "INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Lee', 'Ann', 12.5), ('Ruiz', 'Tom', 15);"
                  "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) VALUES"
                  " (1, 'HoursWorked', '2026-01-05 08:00:00', '2026-01-05 16:00:00', 8, -1, '1/10/2026 11:59:59 PM'),"
                  " (2, 'HoursWorked', '2026-01-06 08:00:00', '2026-01-06 16:00:00', 8, -1, '1/10/2026 11:59:59 PM'),"
                  " (1, 'HoursWorked', '2026-01-12 08:00:00', NULL, NULL, 0, NULL);",
                  "DbVersion:\r\n\r\nEmployees:\r\nPay Periods:\r\nWork Sessions:\r\n", "12\r\n\r\n2\r\n2\r\n3\r\n"},
        StatsCase{"empty time clock", "", "DbVersion:\r\n\r\nEmployees:\r\nWork Sessions:\r\n", "12\r\n\r\n0\r\n0\r\n"},
        StatsCase{"no version row", "DELETE FROM DbVersion;", "Employees:\r\nWork Sessions:\r\n", "0\r\n0\r\n"},
        StatsCase{"unknown version", "UPDATE DbVersion SET VersionNmbr = NULL;",
                  "DbVersion:\r\n\r\nEmployees:\r\nWork Sessions:\r\n", "Unknown\r\n\r\n0\r\n0\r\n"}));

// The expectations about the box run inside the callback, while it is open; the sound is checked
// after the trigger has returned.
TEST_F(MainWindowTest, AboutBoxShowsVersionLocationsAndStatistics)
{
    frmTimeClock& w = Start(QStringLiteral("INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Lee', 'Ann', 12.5);"));
    p.ClickSoundOn = true;
    // Emptied after Start, so that the list compared at the end holds only what opening and
    // closing the box played.
    Player().Clear();
    DialogScript script;
    script.ExpectModal(QStringLiteral("About Tempolark"), [this](QDialog& dlg) {
        // The script passes a plain QDialog. The cast is unchecked and relies on the expected
        // title belonging to frmAbout.
        auto& about = static_cast<frmAbout&>(dlg);
        EXPECT_EQ(about.SSIndexTab1->currentIndex(), 0);
        EXPECT_EQ(about.SSIndexTab1->tabText(0), QStringLiteral("Tempolark Status"));
        EXPECT_EQ(about.SSIndexTab1->tabText(1), QStringLiteral("License Agreement"));
        EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version ") + QStringLiteral(TL_VERSION));
        EXPECT_EQ(about.lblDbPath->text(), QStringLiteral("Database Location: ") + p.DbFilePath);
        EXPECT_EQ(about.lblInstallFolder->text(), QStringLiteral("InstallFolder: ") + p.InstallFolderPath);
        // The labels hold bare line feeds, whereas CollectAboutStatistics separates its lines with
        // carriage return and line feed.
        EXPECT_EQ(about.lblStats[0]->text(), QStringLiteral("DbVersion:\n\nEmployees:\nWork Sessions:\n"));
        EXPECT_EQ(about.lblStats[1]->text(), QStringLiteral("12\n\n1\n0\n"));
        EXPECT_EQ(about.cmdOk->text(), QStringLiteral("Finished"));
        // Ends the modal box, so that trigger() below can return.
        about.cmdOk->click();
    });
    w.mnuHelpAbout->trigger();
    EXPECT_EQ(Player().Played(), std::vector<int>{111});
}

// Phone and hours are stored as two values but appear joined by a comma on one line, so the whole
// text is compared.
TEST_F(MainWindowTest, ContactUsShowsTheDeploymentsSupportLines)
{
    // Written before Start, so the values are there whether they are read at load or when the
    // entry is chosen.
    for (const auto& [name, value] : {std::pair{QStringLiteral("SupportPhone"), QStringLiteral("555-0100")},
                                      std::pair{QStringLiteral("SupportHours"), QStringLiteral("9 to 5")}})
        registry::Write(registry::Store::Machine, Program::Product(), QStringLiteral("Deployment"), name, value);
    frmTimeClock& w = Start();
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("How to get help"), dialogs::Ok)
        .Style(dialogs::Information)
        .TextIs(QStringLiteral("Telephone support: 555-0100, 9 to 5\r\n\r\nE-mail: support@tempolark.example\r\n\r\n"
                               "For instant help consult the Tempolark Manual included with\r\n"
                               "Tempolark or visit the frequently asked questions page on\r\nour website.\r\n"));
    w.mnuHelpContactUs->trigger();
}

TEST_F(MainWindowTest, UpdateCheckTellsTheVersionThenOpensTheUpdatePage)
{
    frmTimeClock& w = Start();
    // Taken from the build's macro, so a new version number needs no change here; the message
    // names it twice.
    const QString version = QStringLiteral(TL_VERSION);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Check for Tempolark Update"), dialogs::Ok)
        .Style(dialogs::Information)
        .TextIs(QStringLiteral("Your version is ") + version + QStringLiteral(" If the version number on the \r\n")
                + QStringLiteral("Update Page of our website is greater than ") + version + QStringLiteral(" then you\r\n")
                + QStringLiteral("should download the update.\r\n\r\n")
                + QStringLiteral("If necessary, establish your internet connection, then click ok. If\r\n")
                + QStringLiteral("our website does not appear, use your browser and navigate to\r\n\r\n")
                + QStringLiteral("   https://www.tempolark.example/update.html\r\n"));
    w.mnuHelpWebSite->trigger();
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://www.tempolark.example/update.html"))}));
}

TEST_F(MainWindowTest, WithoutABrowserTheWebsitesAddressIsShownInABox)
{
    frmTimeClock& w = Start();
    // Replaced after Start, on the window itself. It still records the address, so the test can
    // tell one failed attempt from none.
    w.OpenUrl = [this](const QUrl& url) {
        opened << url;
        return false;
    };
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Check for Tempolark Update"), dialogs::Ok);
    // The handle is kept to ask afterwards whether this second box, which depends on the hook's
    // false, really came up.
    auto box = script.ExpectMsgBox(QStringLiteral("Tempolark Website"), dialogs::Ok)
                   .Style(dialogs::Information)
                   .TextIs(QStringLiteral("Our website could not be opened here.\r\nOpen this address in a web browser:"
                                          "\r\n\r\nhttps://www.tempolark.example/update.html"));
    w.mnuHelpWebSite->trigger();
    EXPECT_TRUE(box.Happened());
    EXPECT_EQ(opened.size(), 1);
}

// The address still appears in the message; only the opening is left out, so opened stays empty
// after the box is answered.
TEST_F(MainWindowTest, UpdatePageThatIsNotAWebAddressIsNeverOpened)
{
    registry::Write(registry::Store::Machine, Program::Product(), QStringLiteral("Deployment"),
                    QStringLiteral("UpdatePageAddress"), QStringLiteral("file:///usr/bin/xterm"));
    frmTimeClock& w = Start();
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Check for Tempolark Update"), dialogs::Ok).TextContains(QStringLiteral("   file:///usr/bin/xterm"));
    w.mnuHelpWebSite->trigger();
    EXPECT_TRUE(opened.isEmpty());
}

// Outer spaces and the letter case of the scheme do not matter. Other schemes and a drive path are
// refused, and so is https with nothing after the slashes, for want of a host.
TEST(DeploymentTest, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses)
{
    EXPECT_TRUE(IsWebAddress(QStringLiteral("https://example.com/update")));
    EXPECT_TRUE(IsWebAddress(QStringLiteral(" HTTP://example.com ")));
    EXPECT_FALSE(IsWebAddress(QStringLiteral("ftp://example.com")));
    EXPECT_FALSE(IsWebAddress(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(IsWebAddress(QStringLiteral("C:\\Windows\\notepad.exe")));
    EXPECT_FALSE(IsWebAddress(QStringLiteral("https://")));
}

} // namespace
