#pragma once

#include "platform/ado/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/StatusBar.h"
#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"
#include "timeclock/clock/TimeCardCells.h"
#include "timeclock/startup/Startup.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/frmTimeClock.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTableView>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QList>
#include <QProgressBar>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// A running time clock: the start-up has opened a database of a temporary program folder and
// shown the main window (offscreen). Ending the program and opening addresses are recorded.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        p.AppFolder = folder.Path();
        p.InstanceLockPath = folder.FilePath(QStringLiteral("instance.lock"));
        p.HostName = [this] { return hostName; };
        p.Now = [] { return QDateTime(QDate(2026, 3, 9), QTime(8, 57, 0)); };
        InstallTimeClockWindow(p);
    }

    ~MainWindowTest() override
    {
        p.MainWindow.reset();
        // Main installed the program's kit; it must not outlive the program.
        if (trap::CurrentKit() == &p.Kit)
            trap::SetKit(nullptr);
    }

    // Starts the program on the base database changed by `sql`.
    frmTimeClock& Start(const QString& sql = {})
    {
        if (sql.isEmpty())
            folder.CopyBaseDatabase();
        else
            folder.DatabaseWithSql(sql);
        {
            DialogScript quiet;
            EXPECT_EQ(Main(p), StartResult::Running);
        }
        auto& w = static_cast<frmTimeClock&>(*p.MainWindow);
        w.EndProgram = [this] { ++endings; };
        w.OpenUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        return w;
    }

    // The first value of a query's first row; Null when it gives no row.
    QVariant Query(const QString& sql)
    {
        ado::ResultRows rows;
        EXPECT_TRUE(p.VmAdoCn->Run(sql, {}, 0, &rows)) << sql.toStdString();
        return rows.Rows.isEmpty() ? QVariant() : rows.Rows.first().value(0);
    }

    // The text of the status bar's "Msg" panel.
    static QString Msg(frmTimeClock& w) { return w.StatusBar1->Panel(QStringLiteral("Msg"))->text(); }

    sound::RecordingSoundPlayer& Player() { return static_cast<sound::RecordingSoundPlayer&>(*p.Player); }

    static void Setting(const QString& section, const QString& key, const QString& value)
    {
        registry::SaveSetting(Program::Product(), section, key, value);
    }
    static std::optional<QString> Stored(const QString& section, const QString& key)
    {
        return registry::Read(registry::Store::User, Program::Product(), section, key);
    }

    TempProgramFolder folder;
    QString hostName = QStringLiteral("frontdesk");
    Program p;
    int endings = 0;
    QList<QUrl> opened;
};

// The row of the employee list that holds the employee; -1 when none does.
inline int ListRowOf(frmTimeClock& w, qint64 EmployeeId)
{
    for (int row = 0; row < w.ListRs.RowCount(); ++row) {
        if (EmployeeIdOf(w.ListRs.Value(row, ListColEmployeeId)) == EmployeeId)
            return row;
    }
    return -1;
}

// Expects every shown column of the card at least as wide as its heading and as each text its
// cells show; returns how many columns show.
inline int ExpectCardColumnsHoldTheirTexts(frmTimeClock& w)
{
    const QTableView* view = w.grdTimeCard->View();
    const QFontMetrics head(view->horizontalHeader()->font());
    int shown = 0;
    for (int c = 0; c < w.Adodc1.columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        ++shown;
        const QString field = w.Adodc1.headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(view->columnWidth(c), head.horizontalAdvance(field)) << field.toStdString();
        for (int row = 0; row < w.Adodc1.rowCount(); ++row) {
            const QString text = CardCellText(field, w.Adodc1.index(row, c).data(Qt::EditRole));
            EXPECT_GE(view->columnWidth(c), view->fontMetrics().horizontalAdvance(text)) << field.toStdString() << " " << text.toStdString();
        }
    }
    return shown;
}

// Opens a menu of the menu bar and clicks one of its entries, as a person does.
inline void ChooseFromMenu(frmTimeClock& w, QMenu* menu, QAction* entry)
{
    QMenuBar* bar = w.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(menu->isVisible()) << menu->title().toStdString();
    ASSERT_TRUE(entry->isVisible() && entry->isEnabled()) << entry->text().toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    QCoreApplication::processEvents();
}

// Clicks a button with the mouse, as a person does.
inline void ClickButton(QPushButton* button)
{
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// Closes the window, with its close box, as a run counts its first row on the progress bar; records
// whether the window closed and whether the program was told to end.
struct CloseAtFirstRow {
    CloseAtFirstRow(const CloseAtFirstRow&) = delete;
    CloseAtFirstRow& operator=(const CloseAtFirstRow&) = delete;
    explicit CloseAtFirstRow(frmTimeClock& w)
    {
        w.EndProgram = [this] { Ended = true; };
        QObject::connect(w.ProgressBar, &QProgressBar::valueChanged, &w, [this, &w](int done) {
            if (done == 1 && !Closed)
                Closed = w.close();
        });
    }
    std::optional<bool> Closed;
    bool Ended = false;
};

// An answer to a delete question, and whether the row is gone after it.
struct DeleteAnswer {
    int answer;
    bool deleted;
};

inline void PrintTo(const DeleteAnswer& a, std::ostream* os)
{
    *os << (a.answer == dialogs::Yes ? "Yes" : a.answer == dialogs::No ? "No" : "Cancel");
}

// SQL that takes away the administrator password, so the administrator gate lets everyone in.
inline const QString NoAdminPassword = QStringLiteral("UPDATE Passwords SET PasWrd = '';");
