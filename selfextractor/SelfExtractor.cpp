/*
 * Asks for a folder, unpacks the archive there and reports the outcome, each step using what the
 * one before it returned.
 */
#include "selfextractor/SelfExtractor.h"

#include "platform/dialogs/Dialogs.h"
#include "selfextractor/ExtractCore.h"
#include "selfextractor/ExtractDialog.h"

namespace sfx {

int RunSelfExtractor(const QString& ownPath, const QString& unzipProgram)
{
    // The inner block destroys the dialog before unzip starts, so its destructor has already dealt
    // with the offered folder.
    QString target;
    {
        ExtractDialog dlg;
        if (!dialogs::Modal(DialogCaption, dlg))
            return 0;
        target = dlg.TargetFolder();
    }
    const CoreResult result = RunCore(unzipProgram, ownPath, target);
    const int icon = result.started && result.exitCode == 0 ? dialogs::Information : dialogs::Critical;
    dialogs::MsgBox(ResultText(result), dialogs::OkOnly | icon, ResultTitle);
    return result.exitCode;
}

} // namespace sfx
