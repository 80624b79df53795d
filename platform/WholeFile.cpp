/*
 * Writes a user's file so that it ends up whole or not at all. open refuses unwritable targets,
 * then opens a QSaveFile beside the target or, for an existing non-regular target, a plain QFile.
 * device() hands out a Writer that gathers bytes and writes them in 1 MiB pieces, looping over
 * short writes. commit drains it and renames or flushes; cancel or the destructor discards the
 * work. Failures become Russian messages, guessed by matching the error text against system texts
 * for known errno codes.
 */
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

namespace {
// QFileDevice gives no errno, so the cause is recognised only by finding the code's text inside
// errorString.
bool saidBy(const QFileDevice &file, int code)
{
    // Qt words some errors itself, in the program's language once its
    // translation is loaded; others it takes from the system.
    const QString said = file.errorString();
    return said.contains(qt_error_string(code)) || said.contains(QString::fromLocal8Bit(std::strerror(code)));
}
} // namespace

// What writers write into: it collects the bytes and hands them to the file in
// large pieces, each checked to have gone in whole. The file's own write may
// take fewer bytes without a word (a size limit reached), and the writers of
// PDF pages never look at what a write answers.
class WholeFile::Writer : public QIODevice {
public:
    explicit Writer(QFileDevice *file) : file_(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    bool failed() const { return failed_; }
    // Hands everything collected to the file; false when any of it did not go in.
    bool drain()
    {
        qint64 at = 0;
        // A short write moves on from where it stopped. With 3 MiB pending and 1 MiB taken, the
        // loop writes again from 1 MiB. A write of zero or less stops it for good.
        while (!failed_ && at < pending_.size()) {
            const qint64 n = file_->write(pending_.constData() + at, pending_.size() - at);
            failed_ = n <= 0;
            at += qMax<qint64>(n, 0);
        }
        // The buffer is emptied even after a failure; failed_ keeps every later write refused.
        pending_.clear();
        return !failed_;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (failed_)
            return -1;
        pending_.append(data, len);
        if (pending_.size() >= kPiece && !drain())
            return -1;
        // len is reported as accepted even when it is still only buffered; a failure shows later,
        // in a write or in drain.
        return len;
    }

private:
    static const qint64 kPiece = 1 << 20;
    QFileDevice *file_;
    QByteArray pending_;
    bool failed_ = false;
};

WholeFile::WholeFile(const QString &target) : target_(target) {}

WholeFile::~WholeFile()
{
    cancel();
}

QString WholeFile::failure(const QString &target, const QString &reason, bool existed)
{
    return QStringLiteral("Не удалось записать файл %1: %2. %3")
        .arg(QDir::toNativeSeparators(target), reason,
             existed ? QStringLiteral("Прежний файл оставлен как был.") : QStringLiteral("Файл не создан."));
}

namespace {
QString sizeLimitReason()
{
#ifdef RLIMIT_FSIZE
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return QStringLiteral("файл превысил допустимый размер (%1 байт)").arg(qulonglong(limit.rlim_cur));
#endif
    return QStringLiteral("файл превысил допустимый размер");
}

bool sizeLimited()
{
#ifdef RLIMIT_FSIZE
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
#else
    return false;
#endif
}
} // namespace

QString WholeFile::cutShort(const QString &folder)
{
    const QStorageInfo disk(folder);
    // Under 1 MiB free is taken as a full disk.
    if (disk.isValid() && disk.bytesAvailable() < 1024 * 1024)
        return QStringLiteral("на диске нет места");
    if (sizeLimited())
        return sizeLimitReason();
    return QStringLiteral("запись прервана");
}

QString WholeFile::reasonOf(const QFileDevice &file) const
{
    if (saidBy(file, ENOSPC))
        return QStringLiteral("на диске нет места");
    if (saidBy(file, EFBIG))
        return sizeLimitReason();
    if (saidBy(file, EACCES) || saidBy(file, EPERM) || saidBy(file, EROFS))
        return QStringLiteral("нет прав на запись");
    // With no errno recognised, the folder where the bytes were going decides between a full disk,
    // a size limit and a plain interruption.
    return cutShort(scratchFolder());
}

bool WholeFile::open()
{
    const QFileInfo info(target_);
    existed_ = info.exists();
    auto fail = [this](const QString &reason) {
        error_ = failure(target_, reason, existed_);
        return false;
    };
    if (info.isDir())
        return fail(QStringLiteral("это папка"));
    if (!info.dir().exists())
        return fail(QStringLiteral("папки %1 нет").arg(QDir::toNativeSeparators(info.absolutePath())));
    // A file nobody may write is kept, whoever runs the program.
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.isFile() && !(info.permissions() & anyWrite))
        return fail(QStringLiteral("файл только для чтения"));
    // Only a target that exists and is not a regular file, such as a device, is written in place;
    // a missing one gets a QSaveFile.
    direct_ = existed_ && !info.isFile();
    if (direct_) {
        file_ = std::make_unique<QFile>(target_);
    } else {
        auto save = std::make_unique<QSaveFile>(target_);
        // Without this, QSaveFile could write the target itself when it cannot make its temporary
        // file, and a failure would leave a partial target.
        save->setDirectWriteFallback(false);
        file_ = std::move(save);
    }
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // A permission failure at open names the folder, since the temporary file is created
        // there.
        const QString reason = saidBy(*file_, EACCES) || saidBy(*file_, EPERM) || saidBy(*file_, EROFS)
                                   ? QStringLiteral("нет прав на запись в папку %1")
                                         .arg(QDir::toNativeSeparators(info.absolutePath()))
                                   : reasonOf(*file_);
        file_.reset();
        return fail(reason);
    }
    writer_ = std::make_unique<Writer>(file_.get());
    return true;
}

QIODevice *WholeFile::device() const
{
    return writer_.get();
}

QString WholeFile::scratchFolder() const
{
    return direct_ ? QDir::tempPath() : QFileInfo(target_).absolutePath();
}

bool WholeFile::commit()
{
    if (!file_)
        return false;
    // writer_ is drained and dropped before anything else, so nothing it still holds is lost or
    // written later.
    bool whole = writer_->drain() && file_->error() == QFileDevice::NoError;
    writer_.reset();
    if (direct_) {
        whole = whole && file_->flush() && file_->error() == QFileDevice::NoError;
        const QString reason = whole ? QString() : reasonOf(*file_);
        file_->close();
        file_.reset();
        if (!whole)
            error_ = failure(target_, reason, false);
        return whole;
    }
    auto *save = static_cast<QSaveFile *>(file_.get());
    if (!whole || !save->commit()) {
        // The reason is read before cancelWriting, which removes the temporary file and leaves the
        // target untouched.
        error_ = failure(target_, reasonOf(*save), existed_);
        save->cancelWriting();
        file_.reset();
        return false;
    }
    file_.reset();
    return true;
}

void WholeFile::cancel()
{
    writer_.reset();
    if (!file_)
        return;
    // Only a QSaveFile has writing to cancel; a plain QFile is just closed when it is reset.
    if (auto *save = qobject_cast<QSaveFile *>(file_.get()))
        save->cancelWriting();
    file_.reset();
}
