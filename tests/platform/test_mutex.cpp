// In-process mutexes and named mutexes across threads and processes.
#include "platform/afxmt.h"
#include "platform/kernel.h"
#include "platform/kernel_internal.h"

#include "tests/platform/platform_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn, so the helper program runs with the XDG_RUNTIME_DIR that the test has
// set.
extern char** environ;

namespace {

using platform_test::ScopedEnv;
using platform_test::TempDir;

// Limits each single poll for helper output, not the whole answer.
constexpr int kBoundMs = 10000;

// Tells whether m is free. The owner could lock it again, so the try has to come from another
// thread. It does not wait, and it unlocks on the thread that locked, since only the owner may
// release.
bool TryOnOtherThread(CMutex& m)
{
    bool got = false;
    std::thread([&] {
        got = m.Lock(0);
        if (got)
            m.Unlock();
    }).join();
    return got;
}

TEST(Mutex, RecursiveForItsOwnerAndTriedByOthers)
{
    CMutex m;
    EXPECT_TRUE(TryOnOtherThread(m));
    ASSERT_TRUE(m.Lock());
    // Each successful lock needs its own unlock, so the mutex becomes free only after the second
    // Unlock below.
    ASSERT_TRUE(m.Lock(0));   // again, by the owner
    EXPECT_FALSE(TryOnOtherThread(m));
    EXPECT_TRUE(m.Unlock());
    EXPECT_FALSE(TryOnOtherThread(m));   // still held once
    EXPECT_TRUE(m.Unlock());
    EXPECT_TRUE(TryOnOtherThread(m));
    EXPECT_FALSE(m.Unlock());   // not held
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
}

TEST(Mutex, InitiallyOwnedAndReleasedOnlyByTheOwner)
{
    CMutex m(TRUE);
    EXPECT_FALSE(TryOnOtherThread(m));
    // Starts as true, so that false afterwards can only come from the refused release.
    bool released = true;
    std::thread([&] { released = ReleaseMutex(m) != FALSE; }).join();
    EXPECT_FALSE(released);
    EXPECT_TRUE(m.Unlock());
    EXPECT_TRUE(TryOnOtherThread(m));
}

TEST(Mutex, ALockWaitsForTheRelease)
{
    CMutex m;
    // A plain long on purpose: if two threads were ever inside together, increments could be lost
    // and the sum would fall short of 4 * 5000 = 20000.
    long counter = 0;   // guarded by m only
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                CSingleLock lock(&m, TRUE);
                ASSERT_TRUE(lock.IsLocked());
                ++counter;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 20000);
}

TEST(Mutex, ATimedLockGivesUp)
{
    CMutex m(TRUE);
    bool got = true;
    // This thread keeps the mutex through the join, so the 5 ms wait must run out.
    std::thread([&] { got = m.Lock(5); }).join();
    EXPECT_FALSE(got);
    m.Unlock();
}

// ---- named mutexes ------------------------------------------------------------

class NamedMutex : public ::testing::Test {
protected:
    NamedMutex() : env_("XDG_RUNTIME_DIR", runtime_.path()) {}

    // The process id keeps test runs that go on at the same time from meeting on one name.
    std::string Name(const char* what) const
    {
        return std::string("Ostrel Helm : test : ") + what + " : " + std::to_string(getpid());
    }
    std::string LockFolder() const { return runtime_ / "ostrel-helm"; }

    // Declared before env_, whose constructor needs its path. Destruction runs the other way, so
    // the folder outlives the setting that points to it.
    TempDir runtime_;
    ScopedEnv env_;
};

// Creating the name: who made it holds it; the next creator is told it exists.
struct Created {
    HANDLE handle;
    DWORD error;
};

// Asks for ownership at once, which is granted only when the name is new. For an existing name the
// caller still gets a valid handle to close, and only the error tells the two cases apart.
Created Create(const std::string& name)
{
    HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
    // The error is read before any other call can replace it.
    return {h, GetLastError()};
}

TEST_F(NamedMutex, TwoHoldersInOneProcessExcludeEachOther)
{
    const std::string name = Name("one process");
    Created first = Create(name);
    ASSERT_NE(first.handle, nullptr);
    EXPECT_EQ(first.error, ERROR_SUCCESS);

    // Same thread as the first holder, yet the name counts as taken: an owner's right to lock
    // again does not make a second creation succeed as new.
    Created second = Create(name);
    ASSERT_NE(second.handle, nullptr);
    EXPECT_EQ(second.error, ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(ReleaseMutex(second.handle));   // owns nothing
    EXPECT_TRUE(CloseHandle(second.handle));

    Created fromThread{};
    // Also shows that closing the second handle did not free the name while the first is open.
    std::thread([&] { fromThread = Create(name); }).join();
    EXPECT_EQ(fromThread.error, ERROR_ALREADY_EXISTS);
    CloseHandle(fromThread.handle);

    // Another name is free.
    Created other = Create(Name("another"));
    EXPECT_EQ(other.error, ERROR_SUCCESS);
    CloseHandle(other.handle);

    EXPECT_TRUE(ReleaseMutex(first.handle));
    EXPECT_TRUE(CloseHandle(first.handle));
    Created again = Create(name);
    EXPECT_EQ(again.error, ERROR_SUCCESS);
    CloseHandle(again.handle);
}

TEST_F(NamedMutex, ANameIsHeldUntilItsHandleIsClosed)
{
    const std::string name = Name("release then close");
    HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_TRUE(ReleaseMutex(h));
    Created meanwhile = Create(name);   // released, but the name still exists
    EXPECT_EQ(meanwhile.error, ERROR_ALREADY_EXISTS);
    CloseHandle(meanwhile.handle);
    CloseHandle(h);

    // Created without owning it: the name exists all the same.
    HANDLE notOwned = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // The name is new, but the mutex was created with FALSE, so this thread has nothing to
    // release.
    EXPECT_FALSE(ReleaseMutex(notOwned));
    Created blocked = Create(name);
    EXPECT_EQ(blocked.error, ERROR_ALREADY_EXISTS);
    CloseHandle(blocked.handle);
    CloseHandle(notOwned);
}

TEST_F(NamedMutex, LockFilesArePrivateSafeAndCloseOnExec)
{
    const std::string name = Name("files");
    HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(h, nullptr);

    struct stat st {};
    // With lstat a symbolic link would show up as a link, where stat would follow it and report
    // the folder behind it.
    ASSERT_EQ(lstat(LockFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());

    const std::string file = LockFolder() + "/" + ostrel_platform::LockFileNameFor(name);
    ASSERT_TRUE(std::filesystem::exists(file));

    // The descriptor that holds the lock is not inherited by child programs.
    bool seen = false;
    // On Linux each entry here is a link, named by descriptor number, to what that descriptor has
    // open.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // An entry can be gone by the time it is read, so a failed read only skips it.
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(entry.path(), ec);
        if (ec || target.string() != file)
            continue;
        seen = true;
        const int fd = std::stoi(entry.path().filename().string());
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    }
    // Without this the test would also pass if the loop had found no descriptor for the lock file.
    EXPECT_TRUE(seen);

    CloseHandle(h);
    // If the file were removed, one process could hold a lock on the deleted file while another
    // creates and locks a new one under the same name.
    EXPECT_TRUE(std::filesystem::exists(file));   // never unlinked
}

TEST(NamedMutexNames, AnyByteGivesASafeDistinctFileName)
{
    // Chosen to collide under simple schemes: a/b and a%2Fb meet if only the slash is escaped, and
    // the 300-byte names meet if they are just cut. The length 14 also takes in the literal's
    // closing zero byte.
    const std::vector<std::string> names = {
        "Ostrel Helm : Device Lock : Ostrel (UNIT 1 )",
        "a/b",
        "a%2Fb",
        "..",
        ".",
        std::string("bytes \x01\x7f\xff end", 14),
        std::string(300, 'x'),
        std::string(300, 'x') + "y",
        std::string(300, '/'),
    };
    std::vector<std::string> files;
    for (const std::string& n : names) {
        const std::string f = ostrel_platform::LockFileNameFor(n);
        SCOPED_TRACE(f);
        // 255 bytes is the usual limit for one file name on Linux, so 300 slashes cannot simply be
        // escaped one by one.
        EXPECT_LE(f.size(), 255u);
        EXPECT_NE(f, ".");
        EXPECT_NE(f, "..");
        for (char c : f) {
            const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                              c == '.' || c == '_' || c == '-' || c == '%' || c == '~';
            // Going through unsigned char prints a byte such as 0xFF as 255 and not as a negative
            // number.
            EXPECT_TRUE(safe) << static_cast<int>(static_cast<unsigned char>(c));
        }
        // Comparing with the earlier names only still covers each pair once.
        for (const std::string& other : files)
            EXPECT_NE(f, other);
        files.push_back(f);
    }
}

TEST_F(NamedMutex, AnUnusableRuntimeFolderIsItsOwnError)
{
    // A regular file where a folder should be: fails for every user, root too.
    const std::string file = runtime_ / "plain-file";
    // The temporary stream closes at the end of this statement, so the file is there before it is
    // used.
    std::ofstream(file) << "x";
    {
        ScopedEnv env("XDG_RUNTIME_DIR", file);
        // Clears the last error, so the checks below see what this call sets and not a leftover.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(CreateMutexA(nullptr, TRUE, Name("no folder").c_str()), nullptr);
        // A caller reads ERROR_ALREADY_EXISTS as another holder, so a folder problem must not be
        // reported that way.
        EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
        EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    }
    // A lock folder that is a symbolic link is refused.
    TempDir elsewhere;
    TempDir linkHome;
    std::filesystem::create_directory_symlink(elsewhere.path(), linkHome / "ostrel-helm");
    {
        ScopedEnv env("XDG_RUNTIME_DIR", linkHome.path());
        EXPECT_EQ(CreateMutexA(nullptr, TRUE, Name("link").c_str()), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        // Nothing may have been created through the link.
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
    }
    // A folder we may not write to (root may write anywhere).
    if (geteuid() != 0) {
        TempDir readOnly;
        // Read and enter, but no write, so the lock folder cannot be made inside it.
        chmod(readOnly.path().c_str(), 0500);
        ScopedEnv env("XDG_RUNTIME_DIR", readOnly.path());
        EXPECT_EQ(CreateMutexA(nullptr, TRUE, Name("read only").c_str()), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
}

TEST_F(NamedMutex, WithoutARuntimeFolderAPrivateFolderInTmpIsUsed)
{
    ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
    const std::string name = Name("tmp fallback");
    HANDLE h = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(h, nullptr) << GetLastError();
    // This is the real /tmp, not a test folder, and the user id in the name gives each user a
    // separate one.
    const std::string dir = "/tmp/ostrel-helm-" + std::to_string(getuid());
    struct stat st {};
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + ostrel_platform::LockFileNameFor(name)));
    EXPECT_EQ(Create(name).error, ERROR_ALREADY_EXISTS);
    CloseHandle(h);
}

// Without a runtime folder, when the shared temporary folder's per-user
// folder is not ours (a file, a link elsewhere, another user's folder), the
// locks live in the user's XDG state folder, then the cache folder: a lock
// still excludes a second holder instead of answering for everyone.
TEST_F(NamedMutex, WhenTheTmpFolderIsNotOursTheLocksLiveInTheUsersStateFolder)
{
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    struct Case {
        const char* what;
        // Puts the obstacle at shared, the path the per-user folder would have; elsewhere is the
        // target for the link case.
        std::function<void(const std::string& shared, const std::string& elsewhere)> block;
        // When set, the state folder is blocked as well and the lock is expected in the cache
        // folder.
        bool stateBlocked;
    };
    std::vector<Case> cases = {
        {"a file", [](const std::string& shared, const std::string&) { std::ofstream(shared) << "x"; }, false},
        {"a link", [](const std::string& shared, const std::string& elsewhere) {
             std::filesystem::create_directory_symlink(elsewhere, shared);
         }, false},
        {"state folder blocked too", [](const std::string& shared, const std::string&) { std::ofstream(shared) << "x"; },
         true},
    };
    // Changing a folder's owner needs root, so this case is added only then.
    if (geteuid() == 0) {
        cases.push_back({"another user's folder", [](const std::string& shared, const std::string&) {
                             ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
                             ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
                         }, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp, home, elsewhere;
        ostrel_platform::SetSharedTempFolderForTests(tmp.path());
        // With both XDG variables unset, the folders fall back to .local/state and .cache under
        // this HOME, which keeps the test out of the real one.
        ScopedEnv homeEnv("HOME", home.path());
        ScopedEnv state("XDG_STATE_HOME", std::nullopt);
        ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
        // The obstacle must be in place before the first Create looks for a folder.
        c.block(tmp / ("ostrel-helm-" + std::to_string(getuid())), elsewhere.path());
        if (c.stateBlocked) {
            std::filesystem::create_directories(home / ".local/state");
            std::ofstream(home / ".local/state/ostrel-helm") << "x";
        }
        const std::string name = Name("fallback");
        Created first = Create(name);
        ASSERT_NE(first.handle, nullptr);
        EXPECT_EQ(first.error, ERROR_SUCCESS);
        // Both creators have to arrive at the same fallback folder, or the second would wrongly
        // find the name free.
        Created second = Create(name);
        EXPECT_EQ(second.error, ERROR_ALREADY_EXISTS);
        const std::string dir = home / (c.stateBlocked ? ".cache/ostrel-helm" : ".local/state/ostrel-helm");
        EXPECT_TRUE(std::filesystem::exists(dir + "/" + ostrel_platform::LockFileNameFor(name)));
        struct stat st {};
        ASSERT_EQ(lstat(dir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
        CloseHandle(second.handle);
        CloseHandle(first.handle);
        ostrel_platform::SetSharedTempFolderForTests("");
    }
}

// ---- a second process -----------------------------------------------------------

// The helper program holding a name; it lets go when its input closes.
class Helper {
public:
    explicit Helper(const std::string& name)
    {
        int in[2], out[2];
        // Close-on-exec keeps the parent's pipe ends out of the helper. If it inherited the write
        // end of its own input, that input would never end and Release would wait forever.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // A descriptor made by dup2 does not carry close-on-exec, so the helper keeps these two as
        // its standard input and output.
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string path = OSTREL_MUTEX_HELPER;
        char* argv[] = {path.data(), const_cast<char*>(name.c_str()), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops the helper's ends. While it held out[1] itself, reading would never
        // report the end of output after the helper is gone.
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    ~Helper()
    {
        Release();
        if (fromChild_ >= 0)
            close(fromChild_);
    }

    // The helper's one line, or "" when it said nothing in time.
    std::string Answer()
    {
        std::string line;
        pollfd p{fromChild_, POLLIN, 0};
        // Output may come in pieces: "he" and then "ld" with a newline still gives "held". The
        // loop also ends on a timeout, a poll error or the end of output, returning what has come
        // so far.
        while (line.find('\n') == std::string::npos && poll(&p, 1, kBoundMs) == 1) {
            char buf[64];
            const ssize_t n = read(fromChild_, buf, sizeof buf);
            if (n <= 0)
                break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }

    // Closes its input and waits for it to end; its exit status.
    int Release()
    {
        if (toChild_ >= 0) {
            // Closing must come before the wait, because the helper ends only when its input does.
            // Setting -1 makes a second call, such as the destructor's, skip the close.
            close(toChild_);
            toChild_ = -1;
        }
        return Reap();
    }

    // SIGKILL cannot be caught, so the helper gets no chance to clean up and the system alone has
    // to free its lock.
    void Kill()
    {
        // The check matters: kill with -1 would signal every process this user may signal.
        if (pid_ > 0)
            kill(pid_, SIGKILL);
        Reap();
    }

    bool Started() const { return pid_ > 0; }

private:
    // Returns the raw wait status, which is 0 for a normal exit with code 0, or -1 when there is
    // no process left to wait for.
    int Reap()
    {
        int status = -1;
        if (pid_ > 0) {
            // A signal can interrupt the wait, which is then simply started again.
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            // Once waited for, the id may be given to another process, so it must not be used
            // again.
            pid_ = -1;
        }
        return status;
    }

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

TEST_F(NamedMutex, TwoProcessesExcludeEachOther)
{
    const std::string name = Name("two processes");
    {
        Helper helper(name);
        ASSERT_TRUE(helper.Started());
        // Waiting for this line makes sure the helper holds the name before this process tries it.
        ASSERT_EQ(helper.Answer(), "held");
        Created mine = Create(name);
        EXPECT_EQ(mine.error, ERROR_ALREADY_EXISTS);
        CloseHandle(mine.handle);
        EXPECT_EQ(helper.Release(), 0);
    }
    Created mine = Create(name);
    ASSERT_EQ(mine.error, ERROR_SUCCESS);
    {
        // The roles are swapped: this process holds the name, and the helper must find it taken.
        Helper helper(name);
        EXPECT_EQ(helper.Answer(), "exists");
    }
    CloseHandle(mine.handle);
}

TEST_F(NamedMutex, ACrashedHolderReleasesTheName)
{
    const std::string name = Name("crash");
    Helper helper(name);
    ASSERT_EQ(helper.Answer(), "held");
    Created mine = Create(name);
    EXPECT_EQ(mine.error, ERROR_ALREADY_EXISTS);
    CloseHandle(mine.handle);

    // Returns only after the helper has been waited for, so its descriptors are closed and the
    // next Create does not race with its end.
    helper.Kill();
    mine = Create(name);
    EXPECT_EQ(mine.error, ERROR_SUCCESS);
    CloseHandle(mine.handle);
}

TEST_F(NamedMutex, TheHelperReportsAnUnusableFolder)
{
    const std::string file = runtime_ / "plain-file";
    std::ofstream(file) << "x";
    // A path below a regular file can neither exist nor be created, whoever runs the test.
    ScopedEnv env("XDG_RUNTIME_DIR", file + "/below");
    Helper helper(Name("helper error"));
    // rfind with position 0 matches only at the start, so this tests for the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(helper.Answer().rfind("error ", 0), 0u);
}

}  // namespace
