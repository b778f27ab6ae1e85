/*
 * Builds sfx::ExtractDialog on its own, without the self-extractor around it, and checks its
 * texts, its layout and its answer to Unzip. The layout tests measure the widgets as constructed,
 * before the dialog is shown. The folder test shows the dialog, types a path and clicks Unzip
 * while a script stands ready for the message box, then reads visibility, result and target
 * folder.
 */
#include "SfxFiles.h"

#include "support/DialogScript.h"
#include "selfextractor/ExtractDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Matches the whole text, so one changed blank makes a label count as absent; the result is then
// null.
QLabel* LabelWith(const QDialog& dlg, const QString& text)
{
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

} // namespace

TEST(ExtractDialog, ShowsItsCaptionTextsAndButtons)
{
    sfx::ExtractDialog dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Self-extracting zip archive"));
    EXPECT_NE(LabelWith(dlg, QStringLiteral("To extract all files to the specified folder, click the Unzip button.")), nullptr);
    EXPECT_NE(LabelWith(dlg, QStringLiteral("Extract files to:")), nullptr);
    EXPECT_EQ(dlg.BrowseButton()->text(), QStringLiteral("..."));
    EXPECT_EQ(dlg.CancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dlg.UnzipButton()->text(), QStringLiteral("Unzip"));
    EXPECT_TRUE(dlg.UnzipButton()->isDefault());
    EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
}

TEST(ExtractDialog, EveryTextFitsAndNoControlsOverlap)
{
    sfx::ExtractDialog dlg;
    const QRect inside = dlg.rect();
    // Direct children only: geometry is relative to the parent, so deeper widgets could not be
    // compared with these rectangles.
    const auto controls = dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Stops here when the number of controls changes, so the loops below cannot pass by having
    // nothing to look at.
    ASSERT_EQ(controls.size(), 7);
    for (const QWidget* w : controls) {
        EXPECT_TRUE(inside.contains(w->geometry())) << w->metaObject()->className();
        for (const QWidget* other : controls) {
            if (other != w) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << w->metaObject()->className() << " overlaps " << other->metaObject()->className();
            }
        }
        // A wrapping label fits if its height suffices for the text at the present width; one that
        // does not wrap needs the width itself.
        if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty()) {
            if (label->wordWrap())
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
            else
                EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        }
        if (const auto* button = qobject_cast<const QPushButton*>(w)) {
            EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width())
                << button->text().toStdString();
        }
    }
}

TEST(ExtractDialog, IsCentredOnTheScreen)
{
    sfx::ExtractDialog dlg;
    const QPoint screenCentre = QApplication::primaryScreen()->availableGeometry().center();
    const QPoint centre = dlg.geometry().center();
    // One pixel of play, because QRect::center() rounds: from 0, a width of 101 has its centre at
    // 50, a width of 100 at 49.
    EXPECT_LE(std::abs(centre.x() - screenCentre.x()), 1);
    EXPECT_LE(std::abs(centre.y() - screenCentre.y()), 1);
}

struct TargetCase {
    const char* name;
    QString text;
    bool refused;
};

TEST(ExtractDialog, EmptyTooLongOrUnmakeableFoldersAreRefusedAndTheDialogStaysOpen)
{
    QTemporaryDir work;
    ASSERT_TRUE(sfxtest::WriteAll(work.filePath(QStringLiteral("plain-file")), "x"));
    const QString base = work.path() + QLatin1Char('/');
    // Pads the base path to an exact length, so the two limit cases differ by one character: a
    // base of 20 and a length of 100 give 80 letters. The length must not be below that of the
    // base.
    const auto ofLength = [&](int length) { return base + QString(length - base.size(), QLatin1Char('d')); };
    const TargetCase cases[] = {
        {"empty", QString(), true},
        {"one over the limit", ofLength(sfx::TargetFolderLimit + 1), true},
        {"below a plain file", base + QStringLiteral("plain-file/sub"), true},
        {"at the limit", ofLength(sfx::TargetFolderLimit), false},
        {"new nested folder", base + QStringLiteral("a/b/c"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sfx::ExtractDialog dlg;
        {
            DialogScript script;
            if (c.refused)
                script.ExpectMsgBox(sfx::ResultTitle, dialogs::Ok).Style(dialogs::OkOnly | dialogs::Exclamation);
            dlg.show();
            dlg.FolderEdit()->setText(c.text);
            QTest::mouseClick(dlg.UnzipButton(), Qt::LeftButton);
        }
        // A refusal leaves the dialog on screen for another try, and acceptance closes it.
        EXPECT_EQ(dlg.isVisible(), c.refused);
        EXPECT_EQ(dlg.FolderEdit()->text(), c.text) << "the typed text is kept";
        if (!c.refused) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(dlg.TargetFolder(), c.text);
            // None of the accepted folders existed before, so the click on Unzip made them,
            // parents included.
            EXPECT_TRUE(QFileInfo(c.text).isDir());
        }
    }
}
