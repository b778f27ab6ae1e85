/*
 * Checks the wording sfx::ResultText gives for the outcome of an extraction. A table pairs exit
 * codes with whole expected texts, and a second test covers an outcome whose first member is
 * false. Texts are compared exactly, so trailing blanks and line breaks count.
 */
#include "selfextractor/ExtractCore.h"

#include <gtest/gtest.h>

namespace {

const QString Failure = QStringLiteral("Error occured while extracting archive:  \r\n");
const QString Generic = QStringLiteral("Error occured while extracting archive.  ");

struct Worded {
    int code;
    QString text;
};

} // namespace

TEST(ExtractCore, EachExitCodeGetsItsText)
{
    // The generic text is expected on both sides of the listed codes: 49 and 52 around 50 and 51,
    // 79 and 83 around 80 to 82. A lookup that treated 50 to 82 as one range would fail at 52.
    const Worded cases[] = {
        {0, QStringLiteral("Archive sucessfully extracted.  ")},
        {1, Failure + QStringLiteral("but processing completed successfully.  ")},
        {2, Failure + QStringLiteral("a generic error in the zipfile format detected.  ")},
        {3, Failure + QStringLiteral("a severe error in the zipfile format detected.  ")},
        {4, Failure + QStringLiteral("unable to allocate memory.  ")},
        {7, Failure + QStringLiteral("unable to allocate memory.  ")},
        {8, Generic},
        {9, Failure + QStringLiteral("specified zipfiles were not found.  ")},
        {10, Failure + QStringLiteral("invalid options specified on the command line.  ")},
        {11, Failure + QStringLiteral("no matching files were found.  ")},
        {12, Generic},
        {49, Generic},
        {50, Failure + QStringLiteral("disk full.  ")},
        {51, Failure + QStringLiteral("the end of the ZIP archive encountered prematurely.  ")},
        {52, Generic},
        {79, Generic},
        {80, Failure + QStringLiteral("the user aborted unzip.  ")},
        {81, Failure + QStringLiteral("testing or extraction of one or more files failed  due to\r\n"
                                      "unsupported compression methods or unsupported decryption.  ")},
        {82, Failure + QStringLiteral("no files were found due to bad decryption password(s)..\r\nDecryption not supported.  ")},
        {83, Generic},
        {255, Generic},
        {-1, Generic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sfx::ResultText({true, c.code}), c.text) << "code " << c.code;
}

TEST(ExtractCore, UnzipThatCannotStartIsNamedInTheText)
{
    // The same code with true in front asks for a text about the archive; with false, the failed
    // start has to win over whatever the code would say.
    EXPECT_EQ(sfx::ResultText({false, sfx::CodeZipfileNotFound}),
              Failure + QStringLiteral("the extraction program unzip could not be started.  "));
}
