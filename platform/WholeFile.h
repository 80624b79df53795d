#pragma once

#include <QString>
#include <memory>

class QFileDevice;
class QIODevice;

// A file the user asked for, written so that it is whole or not there at all.
// The content goes to a temporary file beside the target; every write, the
// flush and the close are checked, and only a whole file replaces the target,
// so when anything fails the old file stays as it was. A target that is no
// regular file (a device such as /dev/stdout) is written directly, with the
// same checks. The reasons for a failure are Russian sentences.
class WholeFile {
public:
    explicit WholeFile(const QString &target);
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Opens for writing; false, with error(), when the target cannot be written.
    bool open();
    QIODevice *device() const;
    // Where a library that writes files of its own may put its scratch files:
    // the target's folder, or the system's for a target that is no regular file.
    QString scratchFolder() const;
    // Finishes: true when the whole content is at the target; else false, with
    // error(), and the target as it was before.
    bool commit();
    // Gives up: the target stays as it was.
    void cancel();
    const QString &error() const { return error_; }

    // "Не удалось записать файл <path>: <reason>." with what became of the old file.
    static QString failure(const QString &target, const QString &reason, bool existed);
    // Why a file in `folder` may have been cut short when the system did not
    // say: a full disk, or a limit on the size of files.
    static QString cutShort(const QString &folder);

private:
    QString reasonOf(const QFileDevice &file) const;
    class Writer;

    QString target_;
    bool direct_ = false;
    bool existed_ = false;
    std::unique_ptr<QFileDevice> file_;
    std::unique_ptr<Writer> writer_;
    QString error_;
};
