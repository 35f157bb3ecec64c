// Writing a file without ever losing the one it replaces.
//
// The new contents go to a temporary file in the target's own folder (so that the rename stays on
// one file system), are flushed to the disk, and only then take the target's name in one rename.
// A failure at any step removes the temporary file and leaves the old file as it was. A replaced
// file keeps its permission bits (and its owner and group where the system allows); a new one gets
// what the user's umask allows.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qv::platform {

struct file_write_result {
    bool ok = false;
    int error = 0;        // errno of the failing step; 0 when the writer itself reported the failure
    std::string message;  // "cannot write PATH: REASON" on failure, empty on success

    explicit operator bool() const { return ok; }
};

// Replaces (or creates) `path` with `data`.
file_write_result replace_file(const std::filesystem::path& path, std::string_view data);

// One file of a set written together.
struct file_contents {
    std::filesystem::path path;
    std::string_view data;
};

// Replaces (or creates) every file of a set, each as replace_file does (a temporary beside it that takes its name,
// the replaced file's permission bits kept), at little more than the cost of one: each folder is listed once for
// stale temporaries, every file is written whole to its temporary (the disk starting on each as soon as it is
// written), every temporary is flushed to the disk (several at once, which the file system commits together), and
// only then do the temporaries take their names, in order (each folder flushed once at the end). Only the set's own
// files are flushed, never the whole file system with what other programs wrote. A failure before the renames
// leaves every target as it was and no temporary behind; a failed rename leaves the files renamed before it
// complete and the others as they were. Answers the first failure.
file_write_result replace_files(std::span<const file_contents> files);

// For writers that open the file themselves (libraries that take a file name): `write` is given
// the temporary file's path, which exists and is empty, and returns false on failure, optionally
// filling `reason`. The temporary file takes `path`'s name only when `write` succeeded.
using file_writer = std::function<bool(const std::filesystem::path& temporary, std::string& reason)>;
file_write_result replace_file_with(const std::filesystem::path& path, const file_writer& write);

// The temporary files of `path` are named this prefix, then the writing process's tag (its id, its start time and
// the place that id means something in: "<pid>-<start>-<place>."), then a random suffix, in `path`'s folder. A
// writer that was killed leaves its temporary behind; the next write to the same target removes every such file
// whose writer no longer runs (no process has that id, or the one that has it started at another time). Only a
// writer of this machine's boot and this PID namespace can be judged so: a temporary of another machine sharing the
// folder, of a container or a sandbox, and one named in a form that does not say its place, are left alone.
std::string temporary_name_prefix(const std::filesystem::path& path);

// The part of a temporary's name after the prefix that names this process: "<pid>-<start>-<place>.", where the place
// is 16 lowercase hex digits.
std::string temporary_owner_tag();

// Whether the writer a tag names may still run (what follows the tag's dot aside): false only for a writer of this
// boot and namespace that no longer runs, so that what is judged by it never takes a live writer's file.
bool temporary_owner_may_run(std::string_view tag);

// Removes the temporary files of `path` left by writers that no longer run; answers how many. Files
// of a writer still running, and names this program did not make, are left alone.
int remove_stale_temporaries(const std::filesystem::path& path);

// For writers that name their temporaries themselves, of many targets in one folder: "." + the target's name + "." +
// temporary_owner_tag() + their own suffix. Removes from one listing of `folder` every such file ending in `suffix`
// whose writer no longer runs, whatever target it was for; answers how many.
int remove_stale_temporaries_ending(const std::filesystem::path& folder, std::string_view suffix);

}  // namespace qv::platform
