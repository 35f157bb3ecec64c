#include "platform/system/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace qv::platform {
namespace {

// A process's start time in clock ticks after boot (field 22 of /proc/PID/stat), 0 when the
// system does not tell; -1 when there is no such process.
long long process_start(long long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    if (!in) {
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) return 0;
        return -1;
    }
    std::string line;
    std::getline(in, line);
    // The command name (field 2) is in parentheses and may hold blanks: count from its end.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // Fields 3 to 21, then the start time.
    for (int i = 3; i <= 21 && fields >> field; ++i) {}
    long long start = 0;
    return fields >> start ? start : 0;
}

// Where a process id means something: this boot of this machine and this process's PID namespace, as a short hash
// that names them in a temporary's tag. `known` is false when the system does not tell them, or when /proc speaks of
// another namespace than this process's (its own id is another there): the ids in tags cannot be judged then.
struct writer_place {
    std::string tag;  // 16 lowercase hex digits
    bool known = false;
};

writer_place this_place() {
    std::string boot;
    {
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::getline(in, boot);
    }
    struct stat ns {};
    const bool has_ns = ::stat("/proc/self/ns/pid", &ns) == 0;
    char self[32] = {};
    const ssize_t n = ::readlink("/proc/self", self, sizeof self - 1);
    const bool own_proc = n > 0 && std::string_view(self, static_cast<std::size_t>(n)) == std::to_string(::getpid());
    // FNV-1a over the boot id and the namespace's inode: stable across processes and builds.
    const std::string identity = boot + "/" + std::to_string(has_ns ? static_cast<unsigned long long>(ns.st_ino) : 0);
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : identity) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return {text, boot.size() == 36 && has_ns && own_proc};
}

// Whether the writer a temporary's tag names ("<pid>-<start>-<place>.", what follows the dot aside) may still run.
// Only a writer of this boot and namespace can be judged: a tag of another place (another machine sharing the folder,
// a container, a sandbox) counts as running, and so does one that does not parse (a name in an older form, which does
// not say its place, or one that is not ours), so that it is left alone.
bool writer_runs(std::string_view tag, const writer_place& here) {
    const auto digits = [&tag](std::size_t& at, long long most, long long& value) {
        const std::size_t from = at;
        value = 0;
        for (; at < tag.size() && tag[at] >= '0' && tag[at] <= '9'; ++at) {
            if (value > most) return false;
            value = value * 10 + (tag[at] - '0');
        }
        return at > from;
    };
    std::size_t at = 0;
    long long pid = 0;
    long long start = 0;
    if (!digits(at, 1'000'000'000, pid) || at >= tag.size() || tag[at++] != '-') return true;
    if (!digits(at, 1'000'000'000'000'000, start) || at >= tag.size() || tag[at++] != '-') return true;
    const std::string_view place = tag.substr(at, 16);
    if (place.size() != 16 || at + 16 >= tag.size() || tag[at + 16] != '.') return true;
    if (!here.known || place != here.tag || pid <= 0) return true;
    const long long now = process_start(pid);
    if (now < 0) return false;
    // Without a start time to compare, a living process of that id is taken as the writer.
    return now == 0 || start == 0 || now == start;
}

file_write_result failed(const std::filesystem::path& path, int error, std::string reason = {}) {
    if (reason.empty()) reason = error != 0 ? std::strerror(error) : "the writer failed";
    return {false, error, "cannot write " + path.string() + ": " + reason};
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// What the new file takes over from the one it replaces: its permission bits, and its owner and
// group where the system lets us give them; a new file gets the umask's default.
struct target_attributes {
    mode_t mode = 0;
    bool replaces = false;
    uid_t owner = 0;
    gid_t group = 0;
};

// The process's file-creation mask, read without setting it: files are also written on threads other than the
// window's, and setting the mask to read it would, for a moment, give a file another thread creates no mask at all,
// or leave the mask cleared for good when two threads did it at once. Only a system without the mask in
// /proc/self/status (before Linux 4.7) is asked the old way.
mode_t file_creation_mask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") != 0) continue;
        char* end = nullptr;
        const unsigned long mask = std::strtoul(line.c_str() + 6, &end, 8);
        if (end != line.c_str() + 6 && mask <= 0777) return static_cast<mode_t>(mask);
        break;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The mask as a set of files written at one moment takes it: read when the first new file of the set needs it, and
// once (reading it costs as much as writing a small file).
class creation_mask {
public:
    mode_t get() {
        if (!m_mask) m_mask = file_creation_mask();
        return *m_mask;
    }

private:
    std::optional<mode_t> m_mask;
};

target_attributes attributes_of(const std::filesystem::path& path, creation_mask& mask) {
    target_attributes a;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        a.mode = existing.st_mode & 07777;
        a.replaces = true;
        a.owner = existing.st_uid;
        a.group = existing.st_gid;
        return a;
    }
    a.mode = 0666 & ~mask.get();
    return a;
}

bool apply_attributes(int fd, const target_attributes& a) {
    if (a.replaces && (a.owner != ::geteuid() || a.group != ::getegid())) {
        // Keeping the owner is a courtesy: the file is still the user's to replace.
        if (::fchown(fd, a.owner, a.group) != 0 && ::fchown(fd, static_cast<uid_t>(-1), a.group) != 0) {}
    }
    return ::fchmod(fd, a.mode) == 0;
}

std::filesystem::path folder_of(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Makes the temporary file beside `path` (its folder already rid of stale temporaries); -1 with errno set on
// failure.
int make_fresh_temporary(const std::filesystem::path& path, std::string& temporary) {
    const std::filesystem::path folder = path.parent_path();
    temporary = (folder / (temporary_name_prefix(path) + temporary_owner_tag() + "XXXXXX")).string();
    return ::mkostemp(temporary.data(), O_CLOEXEC);
}

// Makes the temporary file beside `path`; -1 with errno set on failure.
int make_temporary(const std::filesystem::path& path, std::string& temporary) {
    remove_stale_temporaries(path);
    return make_fresh_temporary(path, temporary);
}

void sync_folder(const std::filesystem::path& folder) {
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Removes from one listing of `folder` the stale temporaries among the names `ours` takes: `ours` is given the name
// and the length of a prefix of it that ends in a dot, and answers whether a writer's tag after that prefix would make
// it a temporary of this program.
template <class Ours>
int remove_stale_temporaries_where(const std::filesystem::path& folder, Ours ours) {
    namespace fs = std::filesystem;
    const writer_place here = this_place();
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A temporary is a prefix (".NAME.", ending in a dot) and its writer's tag: each dot of the name may end one.
        bool stale_here = false;
        for (std::size_t dot = name.find('.'); dot != std::string::npos && !stale_here; dot = name.find('.', dot + 1)) {
            if (dot + 1 < name.size() && ours(std::string_view(name), dot + 1))
                stale_here = !writer_runs(std::string_view(name).substr(dot + 1), here);
        }
        if (!stale_here) continue;
        // Only plain files: a link or a folder of that name is nobody's temporary.
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec) || it->is_symlink(type_ec)) continue;
        stale.push_back(it->path());
    }
    int removed = 0;
    for (const fs::path& file : stale) {
        if (fs::remove(file, ec)) ++removed;
    }
    return removed;
}

// Removes from one listing of `folder` the stale temporaries of every name whose prefix is in `prefixes`.
int remove_stale_temporaries_in(const std::filesystem::path& folder, const std::set<std::string>& prefixes) {
    return remove_stale_temporaries_where(folder, [&](std::string_view name, std::size_t prefix) {
        return prefixes.contains(std::string(name.substr(0, prefix)));
    });
}

// Flushes each file to the disk; answers the errno of each flush (0: on the disk). Several flushes wait at once: the
// file system then commits them together, where one after the other each waits for a commit of its own (a thousand
// small files: a tenth of a second against seconds).
std::vector<int> flush_files(const std::vector<std::string>& paths) {
    constexpr std::size_t k_flushers = 4;
    std::vector<int> errors(paths.size(), 0);
    std::atomic<std::size_t> next = 0;
    const auto flush = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0) errors[i] = errno != 0 ? errno : EIO;
            if (fd >= 0) ::close(fd);
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < std::min(k_flushers, paths.size()); ++k) {
        try {
            helpers.emplace_back(flush);
        } catch (const std::system_error&) {
            break;  // no thread to be had: the others do its share
        }
    }
    flush();
    for (std::thread& helper : helpers) helper.join();
    return errors;
}

file_write_result finish(const std::filesystem::path& path, const std::string& temporary) {
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failed(path, error);
    }
    // Make the rename itself durable; the new file is complete whether or not this succeeds.
    sync_folder(folder_of(path));
    return {true, 0, {}};
}

}  // namespace

std::string temporary_name_prefix(const std::filesystem::path& path) { return "." + path.filename().string() + "."; }

std::string temporary_owner_tag() {
    // Made once per process and thread, not for each file (it reads three files of /proc): a set of a thousand files
    // paid for it a thousand times. A forked child, another writer, has another id and makes its own.
    struct made_tag {
        long long pid = 0;
        std::string tag;
    };
    thread_local made_tag made;
    const long long pid = ::getpid();
    if (made.pid != pid) {
        const long long start = process_start(pid);
        made = {pid, std::to_string(pid) + "-" + std::to_string(start > 0 ? start : 0) + "-" + this_place().tag + "."};
    }
    return made.tag;
}

bool temporary_owner_may_run(std::string_view tag) { return writer_runs(tag, this_place()); }

int remove_stale_temporaries(const std::filesystem::path& path) {
    return remove_stale_temporaries_in(folder_of(path), {temporary_name_prefix(path)});
}

int remove_stale_temporaries_ending(const std::filesystem::path& folder, std::string_view suffix) {
    return remove_stale_temporaries_where(folder, [&](std::string_view name, std::size_t prefix) {
        // A hidden name with a target's name in it: "." + NAME + ".", then the tag and the suffix.
        return prefix >= 3 && name.front() == '.' && name.size() > prefix + suffix.size() && name.ends_with(suffix);
    });
}

file_write_result replace_file(const std::filesystem::path& path, std::string_view data) {
    if (path.empty() || !path.has_filename()) return failed(path, EINVAL, "no file name");
    creation_mask mask;
    const target_attributes attributes = attributes_of(path, mask);
    std::string temporary;
    const int fd = make_temporary(path, temporary);
    if (fd < 0) return failed(path, errno);
    bool ok = apply_attributes(fd, attributes) && write_all(fd, data) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return failed(path, error);
    }
    return finish(path, temporary);
}

file_write_result replace_file_with(const std::filesystem::path& path, const file_writer& write) {
    if (path.empty() || !path.has_filename()) return failed(path, EINVAL, "no file name");
    creation_mask mask;
    const target_attributes attributes = attributes_of(path, mask);
    std::string temporary;
    const int fd = make_temporary(path, temporary);
    if (fd < 0) return failed(path, errno);
    const bool made = apply_attributes(fd, attributes);
    const int make_error = errno;
    ::close(fd);
    if (!made) {
        ::unlink(temporary.c_str());
        return failed(path, make_error);
    }
    std::string reason;
    bool ok = false;
    try {
        ok = write ? write(temporary, reason) : false;
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return failed(path, 0, reason);
    }
    // The writer closed its own handle; flush what it wrote before the name moves over.
    const int sync_fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (sync_fd < 0 || ::fsync(sync_fd) != 0) {
        const int error = errno;
        if (sync_fd >= 0) ::close(sync_fd);
        ::unlink(temporary.c_str());
        return failed(path, error);
    }
    ::close(sync_fd);
    return finish(path, temporary);
}

file_write_result replace_files(std::span<const file_contents> files) {
    for (const file_contents& file : files) {
        if (file.path.empty() || !file.path.has_filename()) return failed(file.path, EINVAL, "no file name");
    }
    // One listing per folder clears what killed writers left for any name of the set.
    std::map<std::filesystem::path, std::set<std::string>> folders;
    for (const file_contents& file : files) folders[folder_of(file.path)].insert(temporary_name_prefix(file.path));
    for (const auto& [folder, prefixes] : folders) remove_stale_temporaries_in(folder, prefixes);

    std::vector<std::string> temporaries;
    temporaries.reserve(files.size());
    const auto discard = [&temporaries](std::size_t from) {
        for (std::size_t i = from; i < temporaries.size(); ++i) ::unlink(temporaries[i].c_str());
    };
    creation_mask mask;
    for (const file_contents& file : files) {
        const target_attributes attributes = attributes_of(file.path, mask);
        std::string temporary;
        const int fd = make_fresh_temporary(file.path, temporary);
        if (fd < 0) {
            const int error = errno;
            discard(0);
            return failed(file.path, error);
        }
        temporaries.push_back(temporary);
        bool ok = apply_attributes(fd, attributes) && write_all(fd, file.data);
        int error = errno;
        // The disk starts on it now, while the next ones are written: the flushes below then mostly find their
        // file written already, and a set costs little more than its largest file.
        if (ok) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (!ok) {
            discard(0);
            return failed(file.path, error);
        }
    }
    // Every temporary reaches the disk before any takes its name, so that a name never leads to a file half
    // written. Each is flushed on its own: a flush of the whole file system would also wait for everything every
    // other program has written and not yet flushed, which may be hundreds of megabytes.
    const std::vector<int> errors = flush_files(temporaries);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (errors[i] != 0) {
            discard(0);
            return failed(files[i].path, errors[i]);
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0) {
            const int error = errno;
            discard(i);
            for (const auto& [folder, prefixes] : folders) sync_folder(folder);
            return failed(files[i].path, error);
        }
    }
    // The renames themselves made durable; the new files are complete whether or not this succeeds.
    for (const auto& [folder, prefixes] : folders) sync_folder(folder);
    return {true, 0, {}};
}

}  // namespace qv::platform
