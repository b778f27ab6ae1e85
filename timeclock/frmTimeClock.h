#pragma once

#include <QMainWindow>

struct Program;

// The time clock's one main window.
class frmTimeClock : public QMainWindow {
    Q_OBJECT
public:
    explicit frmTimeClock(Program& p, QWidget* parent = nullptr);

    // Runs once, when start-up loads the window, before it is shown.
    void Form_Load();

private:
    Program& p_;
};
