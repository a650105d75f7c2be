#pragma once
// Writing files whole. A file is replaced atomically: the content goes into a temporary beside it
// (the file's name, cut to leave room when it is long, "." and six letters or digits), synced,
// then renamed over it, so that a reader sees either the old content or the whole new one, and a
// failure at any point leaves the old file as it was. A file that holds a secret is readable by
// the user alone.

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantorix {

// Replaces the target with a file of mode 0600. Fails with the operating system's text.
std::expected<void, std::string> write_private_file(const std::filesystem::path& target, std::string_view content);

// The same with the given permissions on the new file.
std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target, std::string_view content,
                                                         mode_t mode);

// Saves a file at a path the user chose. A symbolic link there stays a link: the file it leads to is
// replaced, its temporary beside it. A replaced file keeps its permissions; a new one gets those of
// a plain create (0666 less the umask). Anything but a regular file at the path is refused without
// being opened: a folder with the system's "Is a directory", a FIFO or a device with "not a regular
// file". Fails with the operating system's text.
std::expected<void, std::string> save_file_atomically(const std::filesystem::path& chosen, std::string_view content);

// Writes the content at the offset of the file at that name of the open folder, refusing to follow
// a symbolic link there. At offset 0 the file is created, or an existing one cut to nothing
// (keeping its permissions); past 0 the content is the next piece of a file written in pieces, so
// the file must exist and hold exactly offset bytes. Anything but a regular file there (a FIFO, a
// device) is refused with "not a regular file" and never waited on. A file whose content could not
// be written whole is removed. Fails with the operating system's text, or with the sizes when the
// file does not end where the piece begins.
std::expected<void, std::string> write_file_at(int folder_fd, const std::string& name, std::uint64_t offset,
                                               std::string_view content);

// Removes what a replacement of the target left behind when its process was killed between
// writing and renaming: the regular files of this user named as its temporaries are. Every failure
// is ignored. Call it only while no replacement of the same file runs: its temporary would go too.
void remove_replacement_leftovers(const std::filesystem::path& target);

}  // namespace vantorix
