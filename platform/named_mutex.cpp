// Named mutexes shared between processes.
//
// The name's existence is the lock: a handle that created the name holds an
// exclusive flock on one lock file per name; a second creator (in this or any
// process) gets ERROR_ALREADY_EXISTS. The kernel drops the flock when the
// handle is closed or its process dies. Lock files are never unlinked, since
// unlinking races with another process opening the same name.
#include "platform/kernel_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel_platform {
namespace {

class NamedMutexObject : public MutexObject {
public:
    // fd < 0: a handle to a name that another holder has.
    NamedMutexObject(int fd, bool owned) : MutexObject(owned), fd_(fd) {}
    ~NamedMutexObject() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    DWORD Wait(DWORD ms) override
    {
        if (fd_ < 0) {
            // Nobody waits on a name held elsewhere; only the creator's handle works.
            SetLastError(ERROR_NOT_SUPPORTED);
            return WAIT_FAILED;
        }
        return MutexObject::Wait(ms);
    }

private:
    const int fd_;
};

DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
        return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    default:
        return ERROR_CANNOT_MAKE;
    }
}

std::uint64_t Fnv1a(const std::string& s)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

// Any byte is safe: only [A-Za-z0-9._-] stay, the rest become %XX. Long names
// keep a readable prefix and a hash of the whole name.
std::string LockFileNameFor(const std::string& name)
{
    constexpr std::size_t kMaxEncoded = 180;
    std::string out;
    bool cut = false;
    for (unsigned char c : name) {
        char piece[4];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (plain) {
            piece[0] = static_cast<char>(c);
            piece[1] = 0;
        } else {
            std::snprintf(piece, sizeof piece, "%%%02X", c);
        }
        if (out.size() + std::char_traits<char>::length(piece) > kMaxEncoded) {
            cut = true;
            break;
        }
        out += piece;
    }
    if (cut) {
        char hash[24];
        std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(name)));
        out += hash;
    }
    return out + ".lock";
}

// The folder of the lock files: a private folder in $XDG_RUNTIME_DIR, else a
// per-user folder in /tmp. Opens it (no symbolic link, owned by us, mode 0700)
// and returns its descriptor, or -1 with the error set.
int OpenLockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string dir;
    if (runtime && runtime[0] == '/')
        dir = std::string(runtime) + "/ostrel-helm";
    else
        dir = "/tmp/ostrel-helm-" + std::to_string(::getuid());

    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastError(ErrorFromErrno(errno));
        return -1;
    }
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd < 0) {
        // It exists but is a symbolic link or no folder at all.
        SetLastError(errno == ELOOP || errno == ENOTDIR ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(dfd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(dfd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(dfd, 0700) != 0) {
        ::close(dfd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    return dfd;
}

HANDLE CreateNamedMutex(BOOL initialOwner, const char* name)
{
    const int dfd = OpenLockFolder();
    if (dfd < 0)
        return nullptr;
    const std::string file = LockFileNameFor(name);
    const int fd = ::openat(dfd, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int openErrno = errno;
    ::close(dfd);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(openErrno));
        return nullptr;
    }

    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);

    if (rc != 0) {
        const int lockErrno = errno;
        ::close(fd);
        if (lockErrno != EWOULDBLOCK) {
            SetLastError(ERROR_CANNOT_MAKE);
            return nullptr;
        }
        try {
            HANDLE h = AddHandle(std::make_shared<NamedMutexObject>(-1, false));
            SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        } catch (...) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }

    std::shared_ptr<NamedMutexObject> object;
    try {
        object = std::make_shared<NamedMutexObject>(fd, initialOwner != FALSE);
    } catch (...) {
        ::close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        HANDLE h = AddHandle(object);
        SetLastError(ERROR_SUCCESS);
        return h;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);   // the object closes the file
        return nullptr;
    }
}

}  // namespace ostrel_platform
