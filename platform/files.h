// Files: raw reading for the line reader, and the DOS file-name rules on a case-sensitive system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder.h"

// A path given with a Folder is taken in that folder (Folder::at), and a name found is given
// back as the path was given, in the same folder.

// Opens a regular file for reading; -1 when it cannot be opened or is no regular file, and
// file_held when another program holds it open so that it cannot be read now (on Windows, a
// file opened without read sharing), which a line on standard error has said. Never waits: a
// FIFO or a device is refused without waiting for the other side.
int file_open_read(const Folder& folder, const char* path);
inline constexpr int file_held = -2;
// Up to size bytes; 0 at the end of the file, -1 on an error.
long file_read(int handle, char* buffer, size_t size);
// The same at offset, leaving the file's own position where it is: readers that share one
// descriptor never move each other.
long file_read_at(int handle, char* buffer, size_t size, int64_t offset);
// The same for the one reader of a descriptor, which never asks the file's own position: one
// call where the system has positioned reads, wherever that position is left.
long file_read_from(int handle, char* buffer, size_t size, int64_t offset);
void file_close(int handle);
// True when anything, even a dangling link, holds the name.
bool file_present(const Folder& folder, const std::string& path);

// What stands where a file is about to be written whole.
struct FileTarget {
    bool exists = false;
    bool refused = false;  // a directory, or a file made read-only: it must stay as it is
    bool regular = false;  // a regular file, which may be written in place
    unsigned mode = 0;     // its permission bits, which the new file takes; 0 for a new file's
    // Its owner and group, which the new file is given when chown is set.
    unsigned owner = 0;
    unsigned group = 0;
    bool chown = false;
    // Its owner or group cannot be given to a new file by this writer: it is to be written in
    // place (truncated and written, not atomic).
    bool in_place = false;
    bool sole_name = false;  // a regular file that no other name links to
    int64_t size = 0;        // a regular file's length in bytes
    // Which file it is, where the system can tell: an open of the name later is checked
    // to have found this very file.
    uint64_t device = 0;
    uint64_t inode = 0;
    // A descriptor of this very file that the run keeps open (KeptFile), -1 for none: what the
    // file carries besides its bytes is read through it rather than by its name.
    int kept = -1;
};
// Who writes the files of a run, asked once a run.
struct FileWriter {
    unsigned user = 0;
    unsigned group = 0;  // the group a new file of the folder gets
    long process = 0;
    bool late_errors = false;  // closing a file may report lost data (a network file system)
    // How many descriptors the process may hold; 0 where the system does not say.
    uint64_t descriptors = 0;
};
FileWriter file_writer(const Folder& folder);
FileTarget file_target(const Folder& folder, const std::string& path, const FileWriter& writer);

// file_target for a target about to be compared with what it holds: the file opened for
// reading, its descriptor returned, when path is a regular file (a symbolic link is not
// followed); -1, with target untouched, when it is anything else or cannot be opened.
int file_open_target(const Folder& folder, const std::string& path, const FileWriter& writer,
                     FileTarget& target);
// True when the file opened above, of one name and one the writer may write, holds exactly
// size bytes, these: read from its start as it is now, to the end. Leaves it open.
bool file_holds(int handle, const FileTarget& target, const char* data, size_t size,
                const FileWriter& writer);

// How an open of a file to be written came out: its handle, or why there is none.
struct FileOpened {
    int handle = -1;
    // Not this writer's to make so: the folder's rights, or an owner or group it cannot give
    // a new file. Writing the file where it is may still be allowed.
    bool not_permitted = false;
    // Which file was made, where the system tells (0 where it does not).
    uint64_t device = 0;
    uint64_t inode = 0;
    explicit operator bool() const { return handle >= 0; }
};

// A file that a replace put in place, kept open for reading by the writer that made it, and
// which file it is. A later read of its name may go through it, once file_reads_as has seen
// that the name still holds this very file: the bytes are then read as they are now, never
// remembered.
struct KeptFile {
    int handle = -1;
    uint64_t device = 0;
    uint64_t inode = 0;
};
// True when path names the kept file now (itself, not a link to it) and an open of path for
// reading by this writer would be allowed (its owner, with the owner's read bit): reading
// kept.handle then reads what opening path and reading would. length is then its length as
// seen, on a file system where a read that comes short of it has reached the file's end.
// False where files are not kept.
bool file_reads_as(const Folder& folder, const std::string& path, const KeptFile& kept,
                   const FileWriter& writer, int64_t& length);

// Writing a file whole: a temporary file beside the target, renamed over it when complete.
// The writer holds a lock on the temporary file from its creation to its rename, so a run can
// tell a living writer's file from a leftover of one that died, in any PID namespace. Its name
// holds the writer's process id, or another number when that name is taken: an existing name
// is never taken over. Creates it for the file name, with the permission bits of target (0:
// those of a new file), its owner and group where chown is set, and the access list (ACL)
// that the file at path holds; no handle when it cannot be created or given them. While
// it exists, SIGINT, SIGTERM or SIGHUP removes it before the signal ends the process. One is
// written at a time.
FileOpened file_create_temp(const Folder& folder, const std::string& name, const std::string& path,
                            const FileTarget& target, const FileWriter& writer,
                            std::string& temp_name);
// Opens the file of path to be written where it is: target as file_target found it, a
// regular file or a free name. The open comes first and empties nothing; what it opened is
// then checked on the descriptor: a regular file of one name, the very file target found (a
// new file, for a name that was free), so that nothing renamed or linked into place in
// between is written through. The file is then emptied, unless the length bytes about to be
// written cover it (-1: not known). No handle when the file cannot be opened or is not that
// file.
FileOpened file_open_in_place(const Folder& folder, const std::string& path,
                              const FileTarget& target, int64_t length);
bool file_write(int handle, const char* data, size_t size);
// Closes a written file; false when its data could not all be stored.
bool file_finish(int handle);
// Puts the temporary file of handle in the place of target, in one step, and closes it;
// false, with the temporary file removed, when its data could not all be stored or it could
// not be renamed. With kept given (its device and inode those of the temporary file), the file
// put in place stays open for reading, unlocked, as kept->handle, where this system and the
// writer's descriptors allow it (a local file system); kept->handle stays -1 otherwise.
bool file_replace(const Folder& folder, int handle, const std::string& temp,
                  const std::string& target, const FileWriter& writer,
                  KeptFile* kept = nullptr);
// Removes a temporary file that is not to be used, and closes it.
void file_discard(const Folder& folder, int handle, const std::string& temp);
// Removes the temporary files that dead writers of target left behind, given their names:
// those that nobody holds a lock on, and whose process id names no living process here.
void file_remove_dead_leftovers(const Folder& folder, std::vector<std::string>& temps);

// A scratch file whose bytes a run keeps in memory, to be written only where it can be seen:
// handed here too, so that SIGINT, SIGTERM or SIGHUP writes them before the signal ends the
// process (in place when the name holds a regular file of one name, else by a temporary file
// renamed over it). Slot 0 or 1; false, with nothing kept, when the bytes or the path are too
// many to keep here, or nothing here could write them (the caller then writes them at once).
bool file_scratch_pending(const Folder& folder, int slot, const std::string& path,
                          const char* data, size_t size);
// The scratch file of slot written: nothing is left for an interruption to write.
void file_scratch_settled(int slot);

// Sets up the removal of a temporary file being written (above), and the writing of pending
// scratch files, when the process is interrupted; interruptions the process was started to
// ignore stay ignored.
void file_start_up();

// Finds a file as DOS would: the path exactly, else a name of the same directory that
// matches case-insensitively. False when neither exists.
bool find_case_variant(const Folder& folder, const std::string& path, std::string& found);
// The same for every component of the path: each directory and the last name exactly, else
// the first name of its directory that matches case-insensitively. With unknown given, a
// false answer sets it when a directory could not be read for want of descriptors or memory:
// the file may then be there after all.
bool find_case_path(const Folder& folder, const std::string& path, std::string& found,
                    bool* unknown = nullptr);

// The first 8 characters of a name, by the rule of names (core/name_rule.h).
using FirstCharacters = std::string_view (*)(std::string_view name);

// The script file for a typed name that already carries its extension: the DOS rules, and
// for a base name longer than 8 characters also its first 8 characters, as first_eight cuts
// them. With short_name given, it is set to that name of 8 characters when one was looked
// for, else emptied.
bool find_script_file(const Folder& folder, const std::string& typed, std::string& found,
                      FirstCharacters first_eight, std::string* short_name = nullptr);

// True when path names a regular file (symbolic links followed).
bool is_regular_file(const Folder& folder, const std::string& path);

// Deletes every regular file of the folder whose name ends in ext, letter case
// ignored, matched by its long name only. What cannot be deleted stays, with a line on
// standard error naming it and why (the folder's rights, a read-only file system, another
// program holding it open on Windows). Returns how many it deleted.
size_t delete_files_with_extension(const Folder& folder, const char* ext);

// The names of a folder for case-insensitive look-ups: read once, then kept
// current from the system's notices of changes, so a look-up costs no scan of the directory.
// Where no notices can be had, or they would not cover other hosts' changes (a network file
// system), every look-up scans, as find_case_variant does.
class DirectoryListing {
  public:
    DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;
    ~DirectoryListing();

    // A name of the directory that matches name with letter case ignored, the first one in
    // directory order when there are several.
    bool find(const Folder& folder, const std::string& name, std::string& found);
    // The temporary files of writers of file_name that were in the directory, moved out.
    void take_leftovers(const Folder& folder, const std::string& file_name,
                        std::vector<std::string>& temps);
    // Drops the listing; the next look-up reads the folder again (the folder of a listing
    // read stays the one its look-ups are made in, until it is dropped).
    void forget();

  private:
    struct State;  // each platform's own: the names, the leftovers and its notices of changes
    State& state();

    std::unique_ptr<State> state_;
};
// Whether the file at path may be started as a program (its run bit, for this user).
bool file_runnable(const Folder& folder, const std::string& path);
