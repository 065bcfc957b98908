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
#include <mutex>
#include <string>

#include <fcntl.h>
#include <pwd.h>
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

namespace {

std::mutex& SharedTempMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

std::string& SharedTempBase()
{
    static std::string* base = new std::string("/tmp");
    return *base;
}

// Opens dir as the lock folder when it is ours: no symbolic link, a folder
// owned by us, mode 0700 (tightened when looser). -1 with the error set.
int OpenOwnFolder(const std::string& dir)
{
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

// Creates the folders above a folder in the home that are missing (0700).
void MakeParents(const std::string& dir)
{
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1))
        ::mkdir(dir.substr(0, slash).c_str(), 0700);
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

// $<variable>/ostrel-helm when it is absolute, else <home>/<fallback>/ostrel-helm.
std::string UserFolder(const char* variable, const char* fallback)
{
    const char* v = std::getenv(variable);
    if (v && v[0] == '/')
        return std::string(v) + "/ostrel-helm";
    const std::string home = HomeFolder();
    if (home.empty())
        return std::string();
    return home + "/" + fallback + "/ostrel-helm";
}

}  // namespace

void SetSharedTempFolderForTests(const std::string& base)
{
    std::lock_guard<std::mutex> lock(SharedTempMutex());
    SharedTempBase() = base.empty() ? "/tmp" : base;
}

// The folder of the lock files: a private folder in $XDG_RUNTIME_DIR; without
// one a per-user folder in /tmp, and when that is not ours (another user, a
// link or a file was there first) one under the user's XDG state folder,
// then the cache folder. Returns its descriptor, or -1 with the error set.
int OpenLockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return OpenOwnFolder(std::string(runtime) + "/ostrel-helm");

    std::string shared;
    {
        std::lock_guard<std::mutex> lock(SharedTempMutex());
        shared = SharedTempBase() + "/ostrel-helm-" + std::to_string(::getuid());
    }
    int dfd = OpenOwnFolder(shared);
    if (dfd >= 0)
        return dfd;
    const DWORD sharedError = GetLastError();
    for (const std::string& dir : {UserFolder("XDG_STATE_HOME", ".local/state"), UserFolder("XDG_CACHE_HOME", ".cache")}) {
        if (dir.empty())
            continue;
        MakeParents(dir);
        dfd = OpenOwnFolder(dir);
        if (dfd >= 0)
            return dfd;
    }
    SetLastError(sharedError);
    return -1;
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
