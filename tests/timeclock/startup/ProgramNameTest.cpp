/*
 * Searches the program's source and resource folders for names that must not appear there, in any
 * case, and reports each file with the first match in it.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The names of other programs, which no text of ours may show a user.
TEST(ProgramName, NoSourceOrResourceNamesAnotherProgram)
{
    const QDir top(QStringLiteral(TL_FIXTURES_DIR "/../.."));
    const QRegularExpression foreign(QStringLiteral("deRodoDiduz|Veltmoxan"), QRegularExpression::CaseInsensitiveOption);
    int files = 0;
    // The tests folder must stay off this list, since the pattern above would match itself in this
    // file.
    for (const QString& folder : {QStringLiteral("timeclock"), QStringLiteral("platform"), QStringLiteral("shared"),
                                 QStringLiteral("utilitypanel"), QStringLiteral("selfextractor"), QStringLiteral("resources")}) {
        QDirIterator it(top.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            ++files;
            const QString text = QString::fromUtf8(f.readAll());
            const auto m = foreign.match(text);
            EXPECT_FALSE(m.hasMatch()) << f.fileName().toStdString() << " names " << m.captured().toStdString();
        }
    }
    // A missing folder yields no files and no error, so without this count a wrong top path would
    // let the test pass having read nothing.
    EXPECT_GT(files, 100) << "the source tree was not found at " << top.absolutePath().toStdString();
}

}
