#include "timeclock/payroll/ExportFiles.h"

#include "platform/format/Cp1252.h"
#include "platform/format/DateText.h"
#include "platform/process/DiskWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <array>
#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<std::pair<dev_t, ino_t>> EntryAt(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

const QString CrLf = QStringLiteral("\r\n");

struct PayrollItem {
    const char* Name;
    Currency ExportDay::*Hours;
};

// The order in which a day's time activities are written.
const std::array<PayrollItem, 6> PayrollItems{{
    {"Hourly Rate", &ExportDay::Regular},
    {"Overtime Hourly Rate", &ExportDay::Overtime},
    {"Dbl Overtime Hourly Rate", &ExportDay::DoubleTime},
    {"Sick Hourly Rate", &ExportDay::Sick},
    {"Vacation Hourly Rate", &ExportDay::Vacation},
    {"Holiday Hourly Rate", &ExportDay::Holiday},
}};

// IIF knows no quoting: a TAB or line break inside a value would split the record.
QString IifValue(QString value)
{
    value.remove(QLatin1Char('\t'));
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}


}

ExportKind ExportKindOf(const QString& ExportTo)
{
    if (ExportTo == CsvExportEntry)
        return ExportKind::Csv;
    if (ExportTo == IifExportEntry)
        return ExportKind::Iif;
    return ExportKind::None;
}

QString CsvField(const QString& value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\r'))
        && !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvLine(const ExportEmployee& employee, const ExportDay& day)
{
    const QStringList fields{
        CsvField(employee.LastName.trimmed()), CsvField(employee.FirstName.trimmed()), CsvField(employee.MI.trimmed()),
        CsvField(employee.SocSecNum.trimmed()), day.Regular.Fixed(2), day.Overtime.Fixed(2), CsvField(day.Wages.MoneyText()),
    };
    return fields.join(QStringLiteral(", ")) + CrLf;
}

QString CharactersTheFileCannotHold(ExportKind kind, const ExportEmployee& employee)
{
    QStringList fields;
    if (kind == ExportKind::Csv)
        fields = {employee.LastName.trimmed(), employee.FirstName.trimmed(), employee.MI.trimmed(), employee.SocSecNum.trimmed()};
    else if (kind == ExportKind::Iif)
        fields = {employee.QbName};
    QStringList missing;
    for (const QString& field : fields) {
        for (const char32_t c : field.toUcs4()) {
            const QString one = QString::fromUcs4(&c, 1);
            if (cp1252::Decode(cp1252::Encode(one)) != one && !missing.contains(one))
                missing << one;
        }
    }
    return missing.join(QLatin1Char(' '));
}

QString UnwritableNamesText(ExportKind kind, const QStringList& names)
{
    constexpr int shown = 30;
    QString list = QStringList(names.mid(0, shown)).join(CrLf);
    if (names.size() > shown)
        list += CrLf + QStringLiteral("and %1 more, named again once these are corrected").arg(names.size() - shown);
    return QStringLiteral("The export file is written in the code page the accounting package reads (Windows-1252), which has "
                          "no character for these in the %1 of these employees:\r\n\r\n%2\r\n\r\nIn the file each of them "
                          "would be written as \"?\", and the accounting package would find no employee of that name. Correct "
                          "the names and print the report again, or go on knowing it.\r\n\r\nGo on with \"?\" in those names?")
        .arg(kind == ExportKind::Iif ? QStringLiteral("QuickBooks names") : QStringLiteral("names"), list);
}

QString IifHeading()
{
    return QStringLiteral("!TIMEACT\tDATE\tJOB\tEMP\tITEM\tPITEM\tDURATION\tPROJ\tNOTE\tBILLINGSTATUS") + CrLf;
}

QString IifLines(const ExportEmployee& employee, const ExportDay& day)
{
    QString out;
    if (employee.QbName.isEmpty())
        return out;
    const QString date = datetext::Format(QDateTime(day.Day, QTime(0, 0)), QStringLiteral("mm/dd/yy"));
    const QString emp = IifValue(employee.QbName);
    for (const PayrollItem& item : PayrollItems) {
        // Judged by the hours as written: a few seconds of work make no line of "0.00".
        const Currency hours = (day.*item.Hours).Rounded(2);
        if (hours <= Currency())
            continue;
        const QStringList fields{QStringLiteral("TIMEACT"), date, QString(), emp, QString(),
                                 QString::fromLatin1(item.Name), hours.Fixed(2), QString(), QString(), QStringLiteral("0")};
        out += fields.join(QLatin1Char('\t')) + CrLf;
    }
    return out;
}

QStringList PayrollItemsFor(int OvertimeMethod)
{
    QStringList items;
    for (const PayrollItem& item : PayrollItems) {
        const bool overtime = item.Hours == &ExportDay::Overtime;
        const bool doubleTime = item.Hours == &ExportDay::DoubleTime;
        if ((overtime && OvertimeMethod == 3) || (doubleTime && (OvertimeMethod == 0 || OvertimeMethod == 3)))
            continue;
        items << QString::fromLatin1(item.Name);
    }
    return items;
}

QString QuickBooksNoteText(int OvertimeMethod)
{
    QString text = QStringLiteral("To successfully import Tempolark data\t \r\nQuickBooks must contain the following\r\npayroll items:\r\n\r\n");
    for (const QString& item : PayrollItemsFor(OvertimeMethod))
        text += QLatin1Char('\t') + item + CrLf;
    return text;
}

ExportFileIo SystemFileIo()
{
    return ExportFileIo{
        [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
        [](int fd) { return ::fsync(fd); },
        [](const char* from, const char* to) { return std::rename(from, to); },
        process::FlushFolder,
    };
}

ExportFile::ExportFile(ExportFileIo io)
    : io_(std::move(io))
{
}

ExportFile::~ExportFile()
{
    Discard();
}

bool ExportFile::Open(const QString& path)
{
    Discard();
    path_ = path;
    error_.clear();
    const QFileInfo target(path);
    if (path.isEmpty() || target.isDir()) {
        error_ = QStringLiteral("no file name was given");
        return false;
    }
    if (!target.dir().exists()) {
        error_ = QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(target.absolutePath()));
        return false;
    }
    standing_ = EntryAt(target.absoluteFilePath());
    file_ = std::make_unique<QTemporaryFile>(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!file_->open()) {
        error_ = file_->errorString();
        file_.reset();
        return false;
    }
    file_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

std::optional<std::pair<dev_t, ino_t>> ExportFile::Identity() const
{
    struct stat st {};
    if (!file_ || ::fstat(file_->handle(), &st) != 0)
        return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

bool ExportFile::IsOpen() const
{
    return file_ != nullptr;
}

bool ExportFile::Write(const QString& text)
{
    if (!file_ || !error_.isEmpty() || synced_)
        return false;
    const QByteArray bytes = cp1252::Encode(text);
    // Straight to the file, not through a buffer: a full disk or a cut write is known at the line
    // it struck, by the reason the system gives, and a write the system takes only in part goes on
    // from where it stopped.
    if (const int failed = process::WriteAll(file_->handle(), bytes.constData(), static_cast<std::size_t>(bytes.size()), io_.Write);
        failed != 0) {
        error_ = process::SystemReason(failed);
        return false;
    }
    return true;
}

bool ExportFile::Sync()
{
    if (!file_ || !error_.isEmpty())
        return false;
    // Some file systems report a full disk only when the data goes out to it.
    if (io_.Sync(file_->handle()) != 0) {
        error_ = process::SystemReason(errno);
        return false;
    }
    // Whatever has taken the chosen name meanwhile is found now, while nothing depends on the file.
    const QFileInfo target(path_);
    if (target.isDir()) {
        error_ = QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(target.absoluteFilePath()));
        return false;
    }
    if (::access(QFile::encodeName(target.absolutePath()).constData(), W_OK) != 0) {
        error_ = process::SystemReason(errno);
        return false;
    }
    if (!NameStillAsChosen())
        return false;
    synced_ = true;
    return true;
}

bool ExportFile::TakePendingName(const QString& pending)
{
    if (!file_ || !error_.isEmpty() || !synced_ || !pending_.isEmpty())
        return false;
    const QString temporary = file_->fileName();
    file_->close();
    if (io_.Rename(QFile::encodeName(temporary).constData(), QFile::encodeName(pending).constData()) != 0) {
        error_ = process::SystemReason(errno);
        return false;
    }
    file_->setAutoRemove(false);
    pending_ = pending;
    // The close commits next: its lines must be on the disk under this name before it does.
    if (!io_.Flush(QFileInfo(pending).absolutePath())) {
        error_ = process::SystemReason(errno);
        return false;
    }
    return true;
}

bool ExportFile::PutInPlace()
{
    if (!file_ || !error_.isEmpty() || !synced_)
        return false;
    if (!NameStillAsChosen())
        return false;
    const QString temporary = pending_.isEmpty() ? file_->fileName() : pending_;
    file_->close();
    // A plain rename replaces an older file of that name in one step.
    if (io_.Rename(QFile::encodeName(temporary).constData(), QFile::encodeName(QFileInfo(path_).absoluteFilePath()).constData())
        != 0) {
        error_ = process::SystemReason(errno);
        return false;
    }
    file_->setAutoRemove(false);
    file_.reset();
    pending_.clear();
    // The folder's entry is flushed too, so a power cut just after the close cannot take the new
    // name back and leave the closed hours' lines under the temporary one. The file itself is on
    // the disk already; a folder that cannot be flushed is no reason to call the export failed.
    io_.Flush(QFileInfo(path_).absolutePath());
    return true;
}

// Another clock's run into the same folder may have put its own export under the chosen name since
// the clerk chose it, and nobody agreed to replace that file.
bool ExportFile::NameStillAsChosen()
{
    if (EntryAt(QFileInfo(path_).absoluteFilePath()) == standing_)
        return true;
    error_ = QStringLiteral("another file has taken the name %1 since it was chosen").arg(QDir::toNativeSeparators(path_));
    return false;
}

bool ExportFile::Commit()
{
    return Sync() && PutInPlace();
}

QString ExportFile::Keep()
{
    if (!file_)
        return QString();
    const QString temporary = pending_.isEmpty() ? file_->fileName() : pending_;
    pending_.clear();
    file_->close();
    file_->setAutoRemove(false);
    file_.reset();
    return temporary;
}

void ExportFile::Discard()
{
    if (!pending_.isEmpty())
        QFile::remove(pending_);
    pending_.clear();
    file_.reset();
    synced_ = false;
}

QString PendingExportName(const QString& path, const QDate& lastDay, const QString& mark)
{
    return path + QStringLiteral(".pending-close-") + lastDay.toString(Qt::ISODate) + QLatin1Char('-') + mark;
}

std::optional<PendingExportParts> ParsePendingExportName(const QString& pending)
{
    static const QRegularExpression form(QStringLiteral("^(.+)\\.pending-close-(\\d{4}-\\d{2}-\\d{2})-([0-9a-f]{16})$"));
    const QRegularExpressionMatch m = form.match(pending);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(m.captured(2), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return PendingExportParts{m.captured(1), day, m.captured(3)};
}
