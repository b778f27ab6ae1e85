#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setObjectName(QStringLiteral("frmTimeClock"));
    w.setWindowTitle(QStringLiteral("Tempolark"));
    w.show();
    return app.exec();
}
