/*
 * Writes, lists, checks and unpacks ZIP archives through libzip and turns its errors into Result
 * values. Each public operation on an archive opens it afresh with OpenArchive and holds it in a
 * pointer that discards it on early return; only Compress commits, through zip_close. Reading
 * contents goes through ReadEntry, either directly to check an entry or by way of ReadInto to
 * store it in a file. List, Test and Extract wrap inner functions so that NamingDamage can add the
 * archive's name to a failure.
 */
#include "platform/zip/ZipArchive.h"

#include "platform/process/DiskWrites.h"
#include "platform/process/PlainFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace zipfile {

namespace {

// Also the most that is read between two calls of ProcessMessages, so a larger value makes a
// window respond less often.
constexpr qint64 ChunkSize = 256 * 1024;

Result FromCode(int code)
{
    return Result{code, code == Ok ? QString() : ErrorText(code)};
}

Result FromArchive(zip_t* za)
{
    zip_error_t* e = zip_get_error(za);
    const int code = zip_error_code_zip(e);
    // Called after a failed libzip call, so an error state of Ok must not pass for success; it
    // becomes an internal error. The text belongs to the archive and is copied here, before the
    // caller's pointer discards it.
    Result r{code == Ok ? ZIP_ER_INTERNAL : code, QString::fromUtf8(zip_error_strerror(e))};
    return r;
}

Result FromFile(zip_file_t* zf)
{
    zip_error_t* e = zip_file_get_error(zf);
    return Result{zip_error_code_zip(e), QString::fromUtf8(zip_error_strerror(e))};
}

// zip_discard drops pending changes and frees the handle, so leaving Compress early writes
// nothing.
struct Closer {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, Closer>;

// An open entry depends on its archive. ReadEntry holds it in a local, so it is closed before the
// caller lets go of the archive.
struct FileCloser {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
using EntryFile = std::unique_ptr<zip_file_t, FileCloser>;

Archive OpenArchive(const QString& path, int flags, Result* failure)
{
    // libzip would wait for ever reading a FIFO, or a device, put under the archive's name.
    struct stat st {};
    // stat follows links, so a link to a regular file is accepted. A path that does not exist is
    // left to zip_open, which may create it or report it, depending on the flags.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *failure = Result{ZIP_ER_OPEN, QStringLiteral("%1 is %2, not a file").arg(QDir::toNativeSeparators(path), process::KindOf(st.st_mode))};
        return nullptr;
    }
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), flags, &code);
    // A null handle must come with a failing code, or the caller would return a success.
    if (!za)
        *failure = FromCode(code == Ok ? ZIP_ER_OPEN : code);
    return Archive(za);
}

// A name as the archive holds it; names written by tools that know no UTF-8 flag are guessed.
QString EntryName(zip_t* za, zip_uint64_t index)
{
    const char* name = zip_get_name(za, index, ZIP_FL_ENC_GUESS);
    // The name belongs to the archive, so it is copied; an unreadable name becomes an empty
    // string.
    return name ? QString::fromUtf8(name) : QString();
}

// Returns whether the entry is a link and reports a folder through the pointer. A trailing slash
// is enough for a folder; the attributes can add to that but not take it back.
bool IsLinkOrFolder(zip_t* za, zip_uint64_t index, bool* folder)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    *folder = EntryName(za, index).endsWith(QLatin1Char('/'));
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return false;
    if (opsys == ZIP_OPSYS_UNIX) {
        // Unix tools store the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, octal
        // 120777, a symbolic link.
        const mode_t mode = attributes >> 16;
        if (S_ISDIR(mode))
            *folder = true;
        return S_ISLNK(mode);
    }
    constexpr zip_uint32_t DosFolder = 0x10;
    if (attributes & DosFolder)
        *folder = true;
    // Without Unix attributes an entry is not reported as a link.
    return false;
}

// Carries the hooks through libzip's untyped callback argument. It points to the caller's Hooks,
// so both must live until zip_close returns.
struct CloseState {
    const Hooks* hooks;
};

void OnProgress(zip_t*, double done, void* state)
{
    const auto* s = static_cast<CloseState*>(state);
    // libzip counts from 0 to 1, the hook from 0 to 100.
    if (s->hooks->Statistics)
        s->hooks->Statistics(done * 100.0);
}

int OnCancel(zip_t*, void* state)
{
    const auto* s = static_cast<CloseState*>(state);
    // A nonzero answer makes zip_close stop and fail with the cancelled code.
    return s->hooks->ProcessMessages && s->hooks->ProcessMessages() ? 1 : 0;
}

// Reads an entry to its end, handing each chunk to `sink`; libzip checks the CRC at the end. An
// entry that yields more than its declared size is stopped there: nothing past the size the
// archive promised is ever handed on.
Result ReadEntry(zip_t* za, zip_uint64_t index, const Hooks& hooks, const std::function<bool(const char*, qint64)>& sink)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0)
        return FromArchive(za);
    // The declared size is the limit for the loop below, so an entry without one is refused.
    if (!(st.valid & ZIP_STAT_SIZE))
        return FromCode(ZIP_ER_INCONS);
    EntryFile file(zip_fopen_index(za, index, 0));
    if (!file)
        return FromArchive(za);
    const auto total = static_cast<qint64>(st.size);
    std::unique_ptr<char[]> buffer(new char[ChunkSize]);
    qint64 done = 0;
    // An entry of 300000 bytes is read as 262144 bytes, then 37856 with 37857 asked for, then a
    // request for one byte that yields 0 and ends the loop. An empty entry also asks for one byte,
    // which lets libzip reach the end and check the CRC.
    for (;;) {
        if (hooks.ProcessMessages && hooks.ProcessMessages())
            return FromCode(ZIP_ER_CANCELLED);
        // One byte more than the rest is asked for, so an entry that runs on is caught.
        const zip_int64_t n = zip_fread(file.get(), buffer.get(), static_cast<zip_uint64_t>(std::min(ChunkSize, total - done + 1)));
        if (n < 0)
            return FromFile(file.get());
        if (n == 0)
            break;
        // Tested before the sink is called, so the chunk that crosses the limit is dropped whole.
        if (done + n > total)
            return Result{ZIP_ER_INCONS, QStringLiteral("The entry %1 holds more than the %2 bytes it declares.")
                                             .arg(EntryName(za, index))
                                             .arg(total)};
        // An empty sink means the entry is read for checking only. ReadInto relies on the write
        // code to tell a failing target from a failing archive.
        if (sink && !sink(buffer.get(), n))
            return FromCode(ZIP_ER_WRITE);
        done += n;
        if (hooks.Statistics && total > 0)
            hooks.Statistics(100.0 * static_cast<double>(done) / static_cast<double>(total));
    }
    // The opposite case: the data ended before the declared size was reached.
    if (done != total)
        return FromCode(ZIP_ER_INCONS);
    return {};
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// What the archive's own bytes say against themselves (a directory that does not add up, an entry
// whose data lies elsewhere than its header says, a CRC that does not match): the archive is damaged,
// whatever libzip's words for the detail.
Result NamingDamage(const QString& archive, Result r)
{
    // Only the text changes. The code stays, so callers can still compare it, and success,
    // cancelling and write errors pass through untouched.
    switch (r.Code) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_INVAL:
    case ZIP_ER_SEEK:
    case ZIP_ER_EOF:
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        r.Text = QStringLiteral("The archive %1 is damaged: %2").arg(Native(archive), r.Text.isEmpty() ? ErrorText(r.Code) : r.Text);
        break;
    default:
        break;
    }
    return r;
}

Result ReadInto(zip_t* za, zip_uint64_t index, const Hooks& hooks, const QString& targetFile)
{
    const QString folder = QFileInfo(targetFile).absolutePath();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0)
        return FromArchive(za);
    const QStorageInfo storage(folder);
    // The check is skipped if the size or the free space is unknown; a disk that fills up is then
    // noticed while writing.
    if ((st.valid & ZIP_STAT_SIZE) && storage.isValid() && storage.bytesAvailable() >= 0
        && st.size > static_cast<zip_uint64_t>(storage.bytesAvailable()))
        return Result{ZIP_ER_WRITE, QStringLiteral("The entry %1 declares %2 bytes; the folder %3 has only %4 bytes free.")
                                        .arg(EntryName(za, index))
                                        .arg(st.size)
                                        .arg(Native(folder))
                                        .arg(storage.bytesAvailable())};
    // A new file, never an entry that is there already nor the file a link there leads to.
    const int fd = ::open(QFile::encodeName(targetFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666);
    QFile out;
    if (fd < 0 || !out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        const QString why = fd < 0 ? process::SystemReason() : out.errorString();
        // The QFile takes over the descriptor only when its open succeeds; after a failed one it
        // still has to be closed here.
        if (fd >= 0)
            ::close(fd);
        return Result{ZIP_ER_OPEN, QStringLiteral("%1: %2").arg(Native(targetFile), why)};
    }
    // A short write counts as a failure and makes ReadEntry return ZIP_ER_WRITE.
    const Result r = ReadEntry(za, index, hooks, [&out](const char* data, qint64 n) { return out.write(data, n) == n; });
    // QFile buffers its output, so a full disk may show up only at the flush. Without it a
    // truncated file could be reported as success.
    if (r.Code == ZIP_ER_WRITE || !out.flush())
        return Result{ZIP_ER_WRITE, QStringLiteral("%1: %2").arg(Native(folder), out.errorString())};
    return r;
}

} // namespace

Result Compress(const QString& archive, const QString& sourceFile, const QString& entryName, int level, const Hooks& hooks)
{
    Result failure;
    // Truncating concerns the archive in memory: it starts without entries, while a file already
    // on disk stays until zip_close replaces it.
    Archive za = OpenArchive(archive, ZIP_CREATE | ZIP_TRUNCATE, &failure);
    if (!za)
        return failure;
    if (!QFile::exists(sourceFile))
        return FromCode(ZIP_ER_NOENT);
    // Start 0 and length 0 stand for the whole file.
    zip_source_t* source = zip_source_file(za.get(), QFile::encodeName(sourceFile).constData(), 0, 0);
    if (!source)
        return FromArchive(za.get());
    const zip_int64_t index = zip_file_add(za.get(), entryName.toUtf8().constData(), source,
                                           ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // zip_file_add takes over the source only when it succeeds, so after a failure it is still
        // ours to free.
        zip_source_free(source);
        return FromArchive(za.get());
    }
    const auto i = static_cast<zip_uint64_t>(index);
    // Marks the entry as a regular file with mode 0644, in the upper 16 bits where IsLinkOrFolder
    // looks for it.
    if (zip_set_file_compression(za.get(), i, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) != 0
        || zip_file_set_external_attributes(za.get(), i, 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16) != 0)
        return FromArchive(za.get());

    CloseState state{&hooks};
    // Progress is reported in steps of one percent. The callbacks must be registered before
    // zip_close, since that is where the source is read and compressed.
    zip_register_progress_callback_with_state(za.get(), 0.01, OnProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(za.get(), OnCancel, nullptr, &state);
    if (hooks.FileStarted)
        hooks.FileStarted(entryName);
    // On failure the handle stays valid, so the error can be read and the pointer then discards
    // it. On success zip_close has freed it, and the pointer must give it up or it would be freed
    // twice.
    if (zip_close(za.get()) != 0)
        return FromArchive(za.get());
    (void)za.release();
    if (hooks.Statistics)
        hooks.Statistics(100.0);
    return {};
}

namespace {

Result ListEntries(const QString& archive, std::vector<Entry>* entries)
{
    entries->clear();
    Result failure;
    Archive za = OpenArchive(archive, ZIP_RDONLY, &failure);
    if (!za)
        return failure;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t n = 0; n < count; ++n) {
        const auto i = static_cast<zip_uint64_t>(n);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), i, 0, &st) != 0)
            return FromArchive(za.get());
        Entry e;
        e.Name = EntryName(za.get(), i);
        // zip_stat_init has set the fields to zero, so a size or CRC the archive does not give is
        // listed as 0.
        e.Size = static_cast<qint64>(st.size);
        e.CompressedSize = static_cast<qint64>(st.comp_size);
        e.Crc = st.crc;
        // An entry without a time keeps an invalid QDateTime.
        if (st.valid & ZIP_STAT_MTIME)
            e.Modified = QDateTime::fromSecsSinceEpoch(st.mtime);
        e.IsLink = IsLinkOrFolder(za.get(), i, &e.IsFolder);
        entries->push_back(e);
    }
    return {};
}

Result TestEntries(const QString& archive, const QString& keepEntry, const QString& keepAs, const Hooks& hooks)
{
    Result failure;
    // ZIP_CHECKCONS makes libzip compare the directory with the entries' own headers, so Test can
    // refuse an archive that List and Extract open.
    Archive za = OpenArchive(archive, ZIP_RDONLY | ZIP_CHECKCONS, &failure);
    if (!za)
        return failure;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    std::vector<double> sizes;
    double total = 0;
    for (zip_int64_t n = 0; n < count; ++n) {
        zip_stat_t st;
        zip_stat_init(&st);
        const bool known = zip_stat_index(za.get(), static_cast<zip_uint64_t>(n), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
        // An unknown size counts as nothing in the progress; the entry itself is still read below,
        // where its error is reported.
        sizes.push_back(known ? static_cast<double>(st.size) : 0.0);
        total += sizes.back();
    }
    // Starts true when no entry is to be kept, so the final check can fail only for a name that
    // was asked for and not found.
    bool kept = keepEntry.isEmpty();
    double before = 0;
    for (zip_int64_t n = 0; n < count; ++n) {
        const auto i = static_cast<zip_uint64_t>(n);
        // Each entry's share of the whole, so the bar moves once across all of them.
        Hooks entryHooks = hooks;
        if (hooks.Statistics && total > 0) {
            // With entries of 300 and 100 bytes, the second has a share of 0.25 and starts at 75,
            // so its own 50 percent is reported as 87.5.
            const double share = sizes[static_cast<size_t>(n)] / total;
            const double start = 100.0 * before / total;
            entryHooks.Statistics = [&hooks, share, start](double percent) { hooks.Statistics(start + share * percent); };
        }
        Result r;
        if (!keepEntry.isEmpty() && EntryName(za.get(), i) == keepEntry) {
            r = ReadInto(za.get(), i, entryHooks, keepAs);
            kept = true;
        } else {
            r = ReadEntry(za.get(), i, entryHooks, {});
        }
        before += sizes[static_cast<size_t>(n)];
        // The first failing entry ends the run; later ones are not read.
        if (!r.Succeeded())
            return r;
    }
    return kept ? Result{} : FromCode(ZIP_ER_NOENT);
}

Result ExtractEntry(const QString& archive, const QString& entryName, const QString& targetFile, const Hooks& hooks)
{
    Result failure;
    Archive za = OpenArchive(archive, ZIP_RDONLY, &failure);
    if (!za)
        return failure;
    // The same name decoding as in EntryName, so a name taken from List is found again. Upper and
    // lower case count as different.
    const zip_int64_t index = zip_name_locate(za.get(), entryName.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        return FromCode(ZIP_ER_NOENT);
    if (hooks.FileStarted)
        hooks.FileStarted(entryName);
    return ReadInto(za.get(), static_cast<zip_uint64_t>(index), hooks, targetFile);
}

} // namespace

Result List(const QString& archive, std::vector<Entry>* entries)
{
    const Result listed = ListEntries(archive, entries);
    Result r = NamingDamage(archive, listed);
    if (r.Succeeded())
        return r;
    // ListEntries may have added entries before it failed; the caller gets an empty list rather
    // than part of one.
    entries->clear();
    // An unchanged text means NamingDamage did not see damage and has not named the archive, as
    // for a file that could not be opened, so the name is added here.
    if (r.Text == listed.Text)
        r.Text = QStringLiteral("The archive %1 cannot be read: %2").arg(Native(archive), r.Text);
    return r;
}

Result Test(const QString& archive, const QString& keepEntry, const QString& keepAs, const Hooks& hooks)
{
    // keepAs matters only together with keepEntry, and must not exist yet, because ReadInto
    // creates it as a new file.
    return NamingDamage(archive, TestEntries(archive, keepEntry, keepAs, hooks));
}

Result Extract(const QString& archive, const QString& entryName, const QString& targetFile, const Hooks& hooks)
{
    return NamingDamage(archive, ExtractEntry(archive, entryName, targetFile, hooks));
}

QString ErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // The text belongs to the error object, so it is copied before zip_error_fini releases it.
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// Lets callers recognise a cancelled run without including zip.h, which the header leaves out.
int CancelledCode()
{
    return ZIP_ER_CANCELLED;
}

// Covers too little free space, a failed write and a failed flush. A target that could not be
// created gives ZIP_ER_OPEN instead.
int WriteErrorCode()
{
    return ZIP_ER_WRITE;
}

} // namespace zipfile
