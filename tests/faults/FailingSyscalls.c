/* Preloaded into a child process to make file system calls fail for real.
 *
 *   FAULT_CALL   write | fsync | dirfsync | rename | copy | exchange  (the call
 *                that fails; exchange: renameat2 with RENAME_EXCHANGE, with
 *                EINVAL unless told, as on a file system without it)
 *   FAULT_ERRNO  the errno it fails with (for example 28 for ENOSPC, 5 for EIO)
 *   FAULT_AFTER  for write: bytes that still succeed before it fails
 *   SLOW_CHUNK   caps each write to a regular file at this many bytes and
 *   SLOW_PAUSE_US  pauses this long before each, so a kill can land mid-save
 *   GAME_WRITE_AFTER_RENAME  a file whose bytes "the game" writes over the
 *                renamed file the moment rename returns, keeping its
 *                modification time, so only the content tells it apart
 *
 *   GAME_WRITE_DURING_COPY  a file whose bytes "the game" writes over the
 *                file being copied (truncated first, as a game rewrites its
 *                save in place) once half of it is copied, at the first
 *                copy_file_range
 *
 *   GAME_RENAME_FROM, GAME_RENAME_TO  "the game" saves by renaming the first
 *                file over the second, once, at the moment GAME_RENAME_AT says:
 *                "open N" right after the Nth open of a file named like the
 *                target returns (a check reading it), or "replace" right
 *                before the first rename of anything onto that name
 *
 * Only regular files are affected, so the child can still report on stderr.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static const char* Env(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

static long EnvNumber(const char* name)
{
    return strtol(Env(name), NULL, 10);
}

static int Failing(const char* call)
{
    return strcmp(Env("FAULT_CALL"), call) == 0;
}

static int Fail(void)
{
    errno = (int)EnvNumber("FAULT_ERRNO");
    if (errno == 0)
        errno = EIO;
    return -1;
}

static int IsKind(int fd, mode_t kind)
{
    struct stat info;
    return fstat(fd, &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

static long written;

ssize_t write(int fd, const void* buffer, size_t count)
{
    static ssize_t (*real)(int, const void*, size_t);
    if (!real)
        real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (!IsKind(fd, S_IFREG))
        return real(fd, buffer, count);

    const long chunk = EnvNumber("SLOW_CHUNK");
    if (chunk > 0 && count > (size_t)chunk)
        count = (size_t)chunk;
    const long pause = EnvNumber("SLOW_PAUSE_US");
    if (pause > 0)
        usleep((useconds_t)pause);

    if (Failing("write")) {
        const long allowed = EnvNumber("FAULT_AFTER") - written;
        if (allowed <= 0)
            return Fail();
        if (count > (size_t)allowed)
            count = (size_t)allowed;
    }
    const ssize_t n = real(fd, buffer, count);
    if (n > 0)
        written += n;
    return n;
}

int fsync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if (Failing(IsKind(fd, S_IFDIR) ? "dirfsync" : "fsync"))
        return Fail();
    return real(fd);
}

// Writes the bytes of `source` over the start of `target` in place and puts
// its modification time back. Uses only calls this library does not wrap.
static void GameWrites(int dir, const char* target, const char* source)
{
    static ssize_t (*realWrite)(int, const void*, size_t);
    if (!realWrite)
        realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    char buffer[1 << 16];
    const int in = open(source, O_RDONLY | O_CLOEXEC);
    const int out = openat(dir, target, O_WRONLY | O_CLOEXEC);
    struct stat before;
    if (in >= 0 && out >= 0 && fstat(out, &before) == 0) {
        ssize_t n;
        while ((n = read(in, buffer, sizeof buffer)) > 0)
            realWrite(out, buffer, (size_t)n);
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        futimens(out, times);
    }
    if (in >= 0)
        close(in);
    if (out >= 0)
        close(out);
}

static const char* BaseName(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static int NamesTarget(const char* path)
{
    return *Env("GAME_RENAME_TO") && strcmp(BaseName(path), BaseName(Env("GAME_RENAME_TO"))) == 0;
}

// The game's own save: its new file renamed over the target, once.
static void GameRenames(void)
{
    static int done;
    static int (*realRename)(const char*, const char*);
    if (done)
        return;
    done = 1;
    if (!realRename)
        realRename = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    realRename(Env("GAME_RENAME_FROM"), Env("GAME_RENAME_TO"));
}

static void Opened(const char* path)
{
    static long opens;
    long at = 0;
    if (!NamesTarget(path) || sscanf(Env("GAME_RENAME_AT"), "open %ld", &at) != 1)
        return;
    if (++opens == at)
        GameRenames();
}

static void Replacing(const char* to)
{
    if (NamesTarget(to) && strcmp(Env("GAME_RENAME_AT"), "replace") == 0)
        GameRenames();
}

static int OpenMode(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...)
{
    static int (*real)(const char*, int, ...);
    if (!real)
        real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    va_list args;
    va_start(args, flags);
    const int mode = OpenMode(flags, args);
    va_end(args);
    const int fd = real(path, flags, mode);
    if (fd >= 0)
        Opened(path);
    return fd;
}

int openat(int dirFd, const char* path, int flags, ...)
{
    static int (*real)(int, const char*, int, ...);
    if (!real)
        real = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
    va_list args;
    va_start(args, flags);
    const int mode = OpenMode(flags, args);
    va_end(args);
    const int fd = real(dirFd, path, flags, mode);
    if (fd >= 0)
        Opened(path);
    return fd;
}

// What a fortified build calls when the flags are not known when compiling.
int __open_2(const char* path, int flags)
{
    return open(path, flags);
}

int __openat_2(int dirFd, const char* path, int flags)
{
    return openat(dirFd, path, flags);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static int (*real)(int, const char*, int, const char*);
    if (!real)
        real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    Replacing(to);
    if (Failing("rename"))
        return Fail();
    const int result = real(fromDir, from, toDir, to);
    if (result == 0 && *Env("GAME_WRITE_AFTER_RENAME"))
        GameWrites(toDir, to, Env("GAME_WRITE_AFTER_RENAME"));
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    static int (*real)(int, const char*, int, const char*, unsigned);
    if (!real)
        real = (int (*)(int, const char*, int, const char*, unsigned))dlsym(RTLD_NEXT, "renameat2");
    Replacing(to);
    if ((flags & RENAME_EXCHANGE) && Failing("exchange")) {
        errno = EnvNumber("FAULT_ERRNO") ? (int)EnvNumber("FAULT_ERRNO") : EINVAL;
        return -1;
    }
    if (Failing("rename"))
        return Fail();
    const int result = real(fromDir, from, toDir, to, flags);
    if (result == 0 && *Env("GAME_WRITE_AFTER_RENAME"))
        GameWrites(toDir, to, Env("GAME_WRITE_AFTER_RENAME"));
    return result;
}

int rename(const char* from, const char* to)
{
    static int (*real)(const char*, const char*);
    if (!real)
        real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    Replacing(to);
    if (Failing("rename"))
        return Fail();
    const int result = real(from, to);
    if (result == 0 && *Env("GAME_WRITE_AFTER_RENAME"))
        GameWrites(AT_FDCWD, to, Env("GAME_WRITE_AFTER_RENAME"));
    return result;
}

// The game rewrites the file open as `fd` in place: truncated, then the
// bytes of `source`. Uses only calls this library does not wrap.
static void GameRewrites(int fd, const char* source)
{
    static ssize_t (*realWrite)(int, const void*, size_t);
    if (!realWrite)
        realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    char path[64], buffer[1 << 16];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const int in = open(source, O_RDONLY | O_CLOEXEC);
    const int out = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (in >= 0 && out >= 0) {
        ssize_t n;
        while ((n = read(in, buffer, sizeof buffer)) > 0)
            realWrite(out, buffer, (size_t)n);
    }
    if (in >= 0)
        close(in);
    if (out >= 0)
        close(out);
}

ssize_t copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t count, unsigned flags)
{
    static ssize_t (*real)(int, loff_t*, int, loff_t*, size_t, unsigned);
    static int gameWrote;
    if (!real)
        real = (ssize_t(*)(int, loff_t*, int, loff_t*, size_t, unsigned))dlsym(RTLD_NEXT, "copy_file_range");
    if (Failing("copy"))
        return Fail();
    struct stat info;
    if (gameWrote || !*Env("GAME_WRITE_DURING_COPY") || fstat(in, &info) != 0 || info.st_size < 2)
        return real(in, inOffset, out, outOffset, count, flags);
    gameWrote = 1;
    if (count > (size_t)info.st_size / 2)
        count = (size_t)info.st_size / 2;
    const ssize_t n = real(in, inOffset, out, outOffset, count, flags);
    GameRewrites(in, Env("GAME_WRITE_DURING_COPY"));
    return n;
}
