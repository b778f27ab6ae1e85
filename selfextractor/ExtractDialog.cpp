#include "selfextractor/ExtractDialog.h"

#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace sfx {
namespace {

// Dialog units follow the font the dialog is shown in: a quarter of its average letter width across,
// an eighth of its line height down. That keeps the drawn proportions whatever font the desktop uses.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font)
    {
        const QFontMetrics fm(font);
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        baseX_ = fm.horizontalAdvance(letters) / 52.0;
        baseY_ = fm.height();
    }
    int X(int units) const { return qRound(units * baseX_ / 4.0); }
    int Y(int units) const { return qRound(units * baseY_ / 8.0); }
    QRect Rect(int left, int top, int width, int height) const
    {
        return {X(left), Y(top), X(width), Y(height)};
    }

private:
    double baseX_ = 0;
    double baseY_ = 0;
};

// A new folder with a name nobody could foresee, readable and writable by this user alone (the
// shared temporary folder lets anybody plant a link under a name known in advance). Empty when the
// temporary folder takes none.
QString MakeOfferedFolder()
{
    const QString temp = QDir::tempPath();
    if (temp.isEmpty())
        return {};
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("SelfExtractor");
    QTemporaryDir made(QDir(temp).filePath(name + QStringLiteral("-XXXXXX")));
    if (!made.isValid())
        return {};
    made.setAutoRemove(false);
    return made.path();
}

// Still the folder made for this run: a folder itself (not a link to one), this user's, closed to
// everybody else. A folder removed meanwhile by a clean-up of the temporary folder may have been
// replaced by anybody's.
bool StillOwnFolder(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

ExtractDialog::ExtractDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(DialogCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    icon_ = new QLabel(this);
    const int iconSide = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    icon_->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon, nullptr, this).pixmap(iconSide, iconSide));
    lblIntro_ = new QLabel(QStringLiteral("To extract all files to the specified folder, click the Unzip button."), this);
    lblIntro_->setWordWrap(true);
    lblIntro_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblFolder_ = new QLabel(QStringLiteral("Extract files to:"), this);
    txtFolder_ = new QLineEdit(this);
    cmdBrowse_ = new QPushButton(QStringLiteral("..."), this);
    cmdBrowse_->setAutoDefault(false);
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setAutoDefault(false);
    cmdUnzip_ = new QPushButton(QStringLiteral("Unzip"), this);
    cmdUnzip_->setDefault(true);
    lblFolder_->setBuddy(txtFolder_);

    offered_ = MakeOfferedFolder();
    txtFolder_->setText(offered_.isEmpty() ? QString() : QDir::toNativeSeparators(offered_ + QLatin1Char('/')));
    txtFolder_->setFocus();

    connect(cmdBrowse_, &QPushButton::clicked, this, &ExtractDialog::Browse);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdUnzip_, &QPushButton::clicked, this, &ExtractDialog::Unzip);

    LayOut();
}

ExtractDialog::~ExtractDialog()
{
    // Only an empty folder goes: whatever is in it stays.
    if (!offered_.isEmpty() && target_ != offered_)
        QDir().rmdir(offered_);
}

void ExtractDialog::LayOut()
{
    const DialogUnits du(font());
    // A control never gets less room than its text needs; when the introduction wraps into more lines
    // than drawn, everything below it moves down by the difference.
    const QRect intro = du.Rect(40, 7, 166, 26);
    const int drop = std::max(0, lblIntro_->heightForWidth(intro.width()) - intro.height());
    const auto below = [&](QRect r) { return r.translated(0, drop); };
    const auto tallEnough = [](QRect r, const QWidget* w) {
        r.setHeight(std::max(r.height(), w->sizeHint().height()));
        return r;
    };

    icon_->setGeometry(du.Rect(7, 7, 21, 20).united(QRect(du.X(7), du.Y(7), icon_->sizeHint().width(),
                                                            icon_->sizeHint().height())));
    lblIntro_->setGeometry(intro.adjusted(0, 0, 0, drop));
    QRect folderLabel = below(du.Rect(40, 33, 47, 8));
    folderLabel.setWidth(std::max(folderLabel.width(), lblFolder_->sizeHint().width()));
    lblFolder_->setGeometry(tallEnough(folderLabel, lblFolder_));
    const QRect edit = tallEnough(below(du.Rect(40, 43, 152, 12)), txtFolder_);
    txtFolder_->setGeometry(edit);
    QRect browse = below(du.Rect(192, 43, 14, 13));
    browse.setHeight(edit.height());
    cmdBrowse_->setGeometry(browse);
    cmdCancel_->setGeometry(tallEnough(below(du.Rect(99, 74, 50, 14)), cmdCancel_));
    cmdUnzip_->setGeometry(tallEnough(below(du.Rect(156, 74, 50, 14)), cmdUnzip_));

    const int bottomMargin = du.Y(95) - du.Y(74 + 14);
    const int height = std::max(du.Y(95) + drop, cmdUnzip_->geometry().bottom() + 1 + bottomMargin);
    setFixedSize(du.X(213), height);

    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void ExtractDialog::Browse()
{
    // The browse starts at its own default place, not at the folder in the box.
    if (const auto chosen = dialogs::BrowseFolder(BrowseTitle, QString()))
        txtFolder_->setText(QDir::toNativeSeparators(*chosen));
}

void ExtractDialog::Unzip()
{
    const QString text = txtFolder_->text();
    const QString refusal = PrepareTarget(text);
    if (!refusal.isEmpty()) {
        dialogs::MsgBox(refusal, dialogs::OkOnly | dialogs::Exclamation, ResultTitle);
        txtFolder_->setFocus();
        return;
    }
    target_ = QDir::cleanPath(QFileInfo(text).absoluteFilePath());
    accept();
}

QString ExtractDialog::PrepareTarget(const QString& text) const
{
    if (text.isEmpty())
        return QStringLiteral("Please enter the folder to extract the files to.  ");
    if (text.size() > TargetFolderLimit)
        return QStringLiteral("The folder name is longer than %1 characters. Please choose a shorter one.  ")
            .arg(TargetFolderLimit);
    const QString folder = QDir::cleanPath(QFileInfo(text).absoluteFilePath());
    if (!offered_.isEmpty() && folder == offered_ && !StillOwnFolder(folder))
        return QStringLiteral("The folder made for you is gone or no longer yours alone:  \r\n")
            + QDir::toNativeSeparators(folder) + QStringLiteral("\r\nPlease choose another folder.  ");
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder could not be created:  \r\n") + QDir::toNativeSeparators(folder);
    return {};
}

} // namespace sfx
