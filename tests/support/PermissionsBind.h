#pragma once
// File permissions for a test of what they refuse, whoever runs it: the
// superuser passes over them. Each helper changes the calling thread alone
// (by the system calls themselves, not the C library's wrappers, which
// change every thread) and takes no right it does not have; all comes back
// when it ends.
#include <QDir>
#include <QFileInfo>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// While one lives, the thread has set aside the superuser's rights to read,
// search and write anything, so that opening a file is refused as it is
// for a user. A check by access() is not bound: the kernel answers it with
// the rights set aside (see OrdinaryUser for code that asks it).
class PermissionsBind {
public:
    PermissionsBind()
    {
        if (::syscall(SYS_capget, &header_, held_) != 0) {
            binds_ = ::geteuid() != 0;
            return;
        }
        __user_cap_data_struct bound[2] = {held_[0], held_[1]};
        for (unsigned right : {unsigned(CAP_DAC_OVERRIDE), unsigned(CAP_DAC_READ_SEARCH)})
            bound[right / 32].effective &= ~(1u << (right % 32));
        if (bound[0].effective == held_[0].effective && bound[1].effective == held_[1].effective) return;
        changed_ = ::syscall(SYS_capset, &header_, bound) == 0;
        binds_ = changed_;
    }
    ~PermissionsBind()
    {
        if (changed_) ::syscall(SYS_capset, &header_, held_);
    }
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;

    // Whether permissions refuse this thread now; where not, why not.
    bool binds() const { return binds_; }
    static std::string whyNot()
    {
        return "this process passes over file permissions and could not set that right aside";
    }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct held_[2]{};
    bool changed_ = false;
    bool binds_ = true;
};

// While one lives, a thread of the superuser runs as the user nobody, by its
// real and effective ids (which access() asks); the superuser is kept as its
// saved id to come back to. Anything the thread makes then is nobody's:
// make the test's files after it.
class OrdinaryUser {
public:
    OrdinaryUser()
    {
        if (::geteuid() != 0) return;
        ::getresgid(&realGroup_, &group_, &savedGroup_);
        if (::syscall(SYS_setresgid, kNobody, kNobody, -1) != 0) {
            binds_ = false;
            return;
        }
        if (::syscall(SYS_setresuid, kNobody, kNobody, 0) != 0) {
            ::syscall(SYS_setresgid, realGroup_, group_, -1);
            binds_ = false;
            return;
        }
        changed_ = true;
        // Temporary files go where nobody may make them.
        if (!QFileInfo(QDir::tempPath()).isWritable()) {
            restore();
            binds_ = false;
            why_ = "the folder for temporary files, " + QDir::tempPath().toStdString() + ", takes no file of nobody's";
        }
    }
    ~OrdinaryUser() { restore(); }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // Whether permissions refuse this thread now; where not, why not.
    bool binds() const { return binds_; }
    const std::string& whyNot() const { return why_; }

private:
    static constexpr long kNobody = 65534;
    void restore()
    {
        if (!changed_) return;
        ::syscall(SYS_setresuid, 0, 0, 0);
        ::syscall(SYS_setresgid, realGroup_, group_, -1);
        changed_ = false;
    }
    gid_t realGroup_ = 0, group_ = 0, savedGroup_ = 0;
    bool changed_ = false;
    bool binds_ = true;
    std::string why_ = "the superuser's thread could not run as the user nobody";
};

}
