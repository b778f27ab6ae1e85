/*
 * Starts the running test binary again, filtered to the current test alone, and judges that run by
 * its exit and its output. A variable in the child's environment tells the two runs apart: a test
 * has to ask IsSecondUserRun first and call RunThisTestAsSecondUser when it is false, or the child
 * would start a further process.
 */
#include "support/SecondUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

bool IsSecondUserRun(const char* variable)
{
    return qEnvironmentVariableIsSet(variable);
}

void RunThisTestAsSecondUser(const char* variable, const QString& value, std::optional<gid_t> alsoIn)
{
    // Null outside a running test, so the call has to come from a test's body.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString self = QCoreApplication::applicationFilePath();
    QStringList args{QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(info->test_suite_name()),
                                                                  QString::fromUtf8(info->name()))};
    QString program = self;
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) {
            std::printf("skipped: setpriv is not installed, so no second user can be played\n");
            // Leaves this function alone; the calling test goes on with its next statement.
            GTEST_SKIP() << "setpriv is not installed, so no second user can be played";
        }
        const QString groups = alsoIn ? QStringLiteral("--groups=%1").arg(*alsoIn) : QStringLiteral("--clear-groups");
        const QStringList asNobody{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), groups, QStringLiteral("--")};
        // A trial run of `test -x` under the same identity shows both that setpriv can switch user
        // and that this user can reach and execute the binary.
        if (QProcess::execute(setpriv, asNobody + QStringList{QStringLiteral("test"), QStringLiteral("-x"), self}) != 0) {
            const std::string why = "the user nobody cannot be taken on here or cannot run " + self.toStdString();
            std::printf("skipped: %s\n", why.c_str());
            GTEST_SKIP() << why;
        }
        program = setpriv;
        args = asNobody + QStringList{self} + args;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), value);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, args);
    ASSERT_TRUE(child.waitForFinished(60000)) << "the second user's run did not end";
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test also exits with 0 but is counted as 0 passed, so the count is checked too.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
