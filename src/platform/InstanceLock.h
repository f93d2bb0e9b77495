#pragma once
// Numbers the running copies: one lock file per number 0-9, the lowest free number taken.
// When all ten are held, number 9 is shared. The kernel releases the lock however the process ends.
#include <QString>

class InstanceLock {
public:
    // folder: where the lock files live; empty means the user's runtime folder.
    explicit InstanceLock(const QString &folder = QString());
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // The instance number taken, or -1 when not even the lock file of number 9 could be made.
    int acquire();
    void release();
    int number() const { return m_number; }
    bool held() const { return m_fd >= 0; }

    static QString lockName(int n);

private:
    QString m_folder;
    int m_fd = -1;
    int m_number = -1;
};
