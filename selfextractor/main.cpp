/*
 * Runs the extractor on the program's own executable file, which carries the archive.
 */
#include "platform/process/ProcessSetup.h"
#include "selfextractor/SelfExtractor.h"

#include <QApplication>

int main(int argc, char** argv)
{
    process::SetUpProcess();
    QApplication app(argc, argv);
    // Must precede the dialog, which begins its offered folder's name with this.
    QApplication::setApplicationName(QStringLiteral("SelfExtractor"));
    return sfx::RunSelfExtractor(QCoreApplication::applicationFilePath());
}
